// What a visitor does: a click, a tap or a key asks for the start; while the demo plays, keys
// go to it as its window's (Escape ends it), F and a double click toggle full screen, M mutes;
// the tab hidden or shown takes the focus away or gives it back. The browser's own shortcuts
// stay the browser's.
import { boxShown } from './box.js';
import { fullScreenElement, showControls, toggleFullScreen, toggleMuted } from './controls.js';
import { $ } from './dom.js';
import { sendEvent, setFocused } from './run.js';
import { state } from './state.js';

// Reload, find, zoom, focus moves, tabs.
const leftToBrowser = (event) => event.ctrlKey || event.altKey || event.metaKey || event.key === 'Tab' ||
  /^F[0-9]+$/.test(event.key) || event.isComposing;
const modifiers = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'OS', 'Unidentified']);

// askToStart() runs for a click, tap or key that asks for the start. Only the demo itself
// takes them: a recording or a timedemo starts by itself.
export function listen(askToStart) {
  const stage = $('stage');
  const interactive = () => state.mode === 'play' || state.mode === null;
  document.addEventListener('keydown', (event) => {
    if (!interactive() || modifiers.has(event.key) || leftToBrowser(event)) return;
    if (boxShown()) return;  // the box's button takes Enter and Space
    if (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) return;
    if (event.key === 'm' || event.key === 'M') {
      event.preventDefault();
      toggleMuted();
    } else if (state.phase === 'running') {
      if (event.key === 'f' || event.key === 'F') {
        toggleFullScreen();
      } else if (event.key === 'Escape') {
        // In full screen the browser keeps Escape to leave it.
        if (!fullScreenElement()) sendEvent('escapeKey');
      } else {
        sendEvent('otherKey');
      }
    } else if (event.key !== 'Escape' && ['loading', 'ready', 'ended'].includes(state.phase)) {
      event.preventDefault();
      askToStart();
    }
  });
  stage.addEventListener('click', (event) => {
    if (event.target.closest('button, #message, #notices')) return;
    askToStart();
  });
  stage.addEventListener('dblclick', (event) => {
    if (state.phase === 'running' && state.mode === 'play' && !event.target.closest('button')) toggleFullScreen();
  });
  stage.addEventListener('pointermove', showControls);
  stage.addEventListener('pointerdown', showControls);
  document.addEventListener('visibilitychange', () => setFocused(!document.hidden));
}
