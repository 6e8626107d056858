// What the page says: one sentence per file or subject, the page's own about what it loads and
// the engine's lines about what it could not use; and the lines the engine prints.
import { $ } from './dom.js';
import { state } from './state.js';

const notices = new Map();  // key -> { text, from: 'page' | 'engine' }
const items = new Map();    // key -> its item in the list, with the text it shows
let changed = () => {};

// call() runs whenever the sentences change.
export function onNoticesChanged(call) {
  changed = call;
}

// The list is a live region: a screen reader says what is added to it, so a sentence that
// stays keeps its item and only a new or changed one is written.
function render() {
  const list = $('notice-list');
  for (const [key, item] of items) {
    if (notices.get(key)?.text === item.textContent) continue;
    item.remove();
    items.delete(key);
  }
  for (const [key, { text }] of notices) {
    if (items.has(key)) continue;
    const item = document.createElement('li');
    item.textContent = text;
    items.set(key, item);
    list.append(item);
  }
  state.notices = [...list.children].map((item) => item.textContent);
  $('notices').classList.toggle('quiet', notices.size === 0);
  changed();
}

// The sentence of key (a file's name, or a subject), in place of the one it had.
export function say(key, text, from = 'page') {
  if (from === 'page') console.warn(`brinkhoef: ${text}`);
  notices.set(key, { text, from });
  render();
}

// Takes away the sentences for which test(key, { text, from }) holds.
export function forget(test) {
  for (const [key, notice] of notices) if (test(key, notice)) notices.delete(key);
  render();
}

// A line the engine printed, to the console; a timedemo's go on the page too (its figures).
export function print(text, isError) {
  (isError ? console.error : console.log)(text);
  if (state.mode === 'timedemo') {
    const pre = $('output');
    pre.hidden = false;
    pre.textContent += `${text}\n`;
  }
}

// The notice a line of the engine's stderr makes, or null. "brinkhoef: ..." lines say what it
// could not use; a line naming a data file is that file's notice, with what a visitor sees
// without it (without(name)) unless the line says what it does instead.
export function noticeOfLine(text, without) {
  const line = /^brinkhoef: (.*)$/.exec(text);
  if (!line) return null;
  const file = /(?:^|[\s(])data\/([^\s:;()]+)/.exec(line[1]);
  const key = file ? file[1] : line[1];
  const consequence = file && without(key);
  const saysMore = line[1].includes(';') || line[1].includes(' instead');
  return { key, text: consequence && !saysMore ? `${line[1]}; ${consequence}` : line[1] };
}

// A line of the engine's stderr: printed, and its notice on the page, unless the page has
// already said why that file is missing.
export function engineLine(text, without) {
  print(text, true);
  const notice = noticeOfLine(text, without);
  if (notice && notices.get(notice.key)?.from !== 'page') say(notice.key, notice.text, 'engine');
}
