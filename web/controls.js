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

// The buttons let go of the focus, so that the next key goes to the demo (M and F do what
// they do from the keyboard).
$('sound').addEventListener('click', (event) => {
  event.currentTarget.blur();
  toggleMuted();
});
$('fullscreen').addEventListener('click', (event) => {
  event.currentTarget.blur();
  toggleFullScreen();
});

// call() runs when "Try again" is clicked where it can do something.
export function onRetry(call) {
  $('retry').addEventListener('click', () => {
    if (['ready', 'ended', 'failed'].includes(state.phase)) call();
  });
}
