// The buttons (sound, full screen, try again), full screen itself, and the fading of what lies
// over the picture while the demo plays: it comes back with the pointer or a tap.
import { setMuted } from './audio.js';
import { $ } from './dom.js';
import { print } from './notices.js';
import { state } from './state.js';

const stage = $('stage');
let idleTimer = null;

export function idleLater() {
  clearTimeout(idleTimer);
  idleTimer = setTimeout(() => {
    if (state.phase === 'running' && state.mode === 'play') stage.classList.add('idle');
  }, 3000);
}

export function showControls() {
  stage.classList.remove('idle');
  if (state.phase === 'running') idleLater();
}

export function stopIdling() {
  clearTimeout(idleTimer);
  stage.classList.remove('idle');
}

export function toggleMuted() {
  setMuted(!state.muted);
  const button = $('sound');
  button.textContent = state.muted ? 'Sound on' : 'Mute';
  button.setAttribute('aria-pressed', String(state.muted));
  showControls();
}

const fullScreenEnabled = document.fullscreenEnabled || document.webkitFullscreenEnabled;
export const fullScreenElement = () => document.fullscreenElement ?? document.webkitFullscreenElement ?? null;

export function toggleFullScreen() {
  if (fullScreenElement()) {
    exitFullScreen();
  } else {
    const request = stage.requestFullscreen ?? stage.webkitRequestFullscreen;
    request?.call(stage)?.catch?.((error) => print(`brinkhoef: no full screen: ${error.message}`, true));
  }
}

export function exitFullScreen() {
  if (fullScreenElement()) (document.exitFullscreen ?? document.webkitExitFullscreen).call(document)?.catch?.(() => {});
}

$('fullscreen').hidden = !fullScreenEnabled;
for (const name of ['fullscreenchange', 'webkitfullscreenchange']) {
  document.addEventListener(name, () => {
    $('fullscreen').textContent = fullScreenElement() ? 'Leave full screen' : 'Full screen';
  });
}

// A button clicked with the pointer lets go of the focus, so that the next key goes to the
// demo (M and F do what they do from the keyboard); one pressed from the keyboard keeps it,
// where its user is.
const pressed = (call) => (event) => {
  if (event.detail > 0) event.currentTarget.blur();
  call();
};
$('sound').addEventListener('click', pressed(toggleMuted));
$('fullscreen').addEventListener('click', pressed(toggleFullScreen));

// What lies over the picture comes back with the focus as with the pointer (page.css keeps it
// there while the focus is in it).
for (const id of ['controls', 'notices']) $(id).addEventListener('focusin', showControls);

// call() runs when "Try again" is clicked, which is there only where it can do something
// (cards.js).
export function onRetry(call) {
  $('retry').addEventListener('click', call);
}
