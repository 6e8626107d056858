// The program's message box over the page: its caption and text, and beside them the page's
// sentence of what went wrong, where it has one. A page cannot wait for the user: the box is
// shown and the call returns; closed() runs once the box is dismissed.
import { $ } from './dom.js';
import { state } from './state.js';

let closed = () => {};

export function showBox(text, caption, why) {
  state.message = { caption, text };
  $('message-caption').textContent = caption;
  $('message-text').textContent = text;
  $('message-why').textContent = why ?? '';
  $('message-why').hidden = !why;
  $('message').hidden = false;
  $('stage').classList.add('boxed');
  $('message-ok').focus();
}

export const boxShown = () => !$('message').hidden;

export function onBoxClosed(call) {
  closed = call;
}

$('message-ok').addEventListener('click', () => {
  $('message').hidden = true;
  $('stage').classList.remove('boxed');
  state.message = null;
  closed();
});
