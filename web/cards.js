// The cards over the stage and what they say: the start card (the title, how to start, the
// load's progress, or why the demo cannot start), the end card, and the buttons that go with
// them, by the page's phase.
import { $ } from './dom.js';
import { files, mendable } from './files.js';
import { progressOf } from './loading.js';
import { state } from './state.js';

const touch = window.matchMedia('(pointer: coarse)').matches;
if (touch) {
  $('prompt').textContent = 'tap to start';
  $('keys').textContent = 'music, eight pages and three scenes in an endless cycle · double tap: full screen';
  $('again').textContent = 'tap to start it again';
}
const promptText = $('prompt').textContent;

// The mode, or null while the engine has not read the address yet: an address without
// words is the demo itself, whatever else the engine takes.
let plain = true;
export function setAddressEmpty(empty) {
  plain = empty;
}
const mode = () => state.mode ?? (plain ? 'play' : null);

// The sentence refusing the address, the value it shows back set off from the page's own words
// (page.css: on one line, cut where the line is too short).
function refusal({ before, value, after }) {
  if (!value) return [before + after];
  const quote = document.createElement('q');
  quote.className = 'value';
  quote.textContent = value;
  return [before, quote, after];
}

export function renderCards() {
  const phase = state.phase;
  // Only where fetching again may mend something, and nothing runs or loads.
  $('retry').hidden = !(['ready', 'ended', 'failed'].includes(phase) && mendable());
  // A start keeps the card it came from until the demo's window shows.
  if (phase === 'starting') return;
  const play = mode() === 'play';
  const cannot = phase === 'failed' || phase === 'refused';
  $('no-scripts').hidden = true;
  $('prompt').hidden = false;
  $('start').hidden = !(play ? ['loading', 'ready', 'failed', 'refused'] : ['loading', 'failed', 'refused']).includes(phase);
  $('end').hidden = !play || phase !== 'ended';
  $('loading').hidden = phase !== 'loading';
  $('controls').hidden = !play || cannot;
  $('keys').hidden = !play || cannot;
  const prompt = $('prompt');
  if (phase === 'refused') {
    prompt.replaceChildren(...refusal(state.refusal));
  } else if (cannot) {
    prompt.textContent = prompt.dataset.cannotStart;
  } else if (mode() === null) {
    prompt.textContent = '';
  } else if (!play) {
    prompt.textContent = mode() === 'record' ? 'recording…' : 'timedemo…';
  } else if (phase === 'loading' && state.startWanted) {
    prompt.textContent = 'starting as soon as everything has arrived';
  } else {
    prompt.textContent = promptText;
  }
}

// The load's progress on the start card, at most once an animation frame.
let progressShown = false;
export function showProgress() {
  if (progressShown) return;
  progressShown = true;
  requestAnimationFrame(() => {
    progressShown = false;
    const { text, bar } = progressOf(files);
    $('progress').textContent = text;
    if (bar) {
      $('progress-bar').max = bar.max;
      $('progress-bar').value = bar.value;
    }
  });
}
