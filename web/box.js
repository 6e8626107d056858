// The program's message box over the page: its caption and text, and beside them the page's
// sentence of what went wrong, where it has one. A page cannot wait for the user: the box is
// shown and the call returns; closed() runs once the box is dismissed. It is modal, as the
// program's is: the page behind it takes no focus, Tab stays on its button, and Escape
// closes it as OK does.
import { $ } from './dom.js';
import { state } from './state.js';

const box = $('message');
let closed = () => {};

export function showBox(text, caption, why) {
  state.message = { caption, text };
  $('message-caption').textContent = caption;
  $('message-text').textContent = text;
  $('message-why').textContent = why ?? '';
  $('message-why').hidden = !why;
  $('stage').classList.add('boxed');
  box.showModal();
  $('message-ok').focus();
}

export const boxShown = () => box.open;

export function onBoxClosed(call) {
  closed = call;
}

$('message-ok').addEventListener('click', () => box.close());
// The button is all there is to go to; without this, Tab would leave for the browser's own bar.
box.addEventListener('keydown', (event) => {
  if (event.key !== 'Tab') return;
  event.preventDefault();
  $('message-ok').focus();
});
// OK, Escape (the dialog's cancel) and anything else that closes it.
box.addEventListener('close', () => {
  $('stage').classList.remove('boxed');
  state.message = null;
  closed();
});
