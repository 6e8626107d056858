// Runs of the demo: a start in the mode the address asks for, at the moment the link names,
// one call of the engine's frame loop per animation frame (a recording's as fast as it goes, a
// timedemo's in slices), a jump to the link's moment when it changes during play, the window
// the engine opens on the canvas with the events it is sent, and the end.
import { linkMoment } from './address.js';
import { audioPlatform, audioProblem, forgetAudioProblem, outputRunning } from './audio.js';
import { showBox } from './box.js';
import { renderCards } from './cards.js';
import { exitFullScreen, idleLater, stopIdling } from './controls.js';
import { $ } from './dom.js';
import { forget, say } from './notices.js';
import { hideScreen, onScreenChange, presentPicture, screenSize, showScreen } from './screen.js';
import { state } from './state.js';

let run = null;         // what the address asks for: { mode, frames, fps, scale, firstPicture }
let prepare = null;     // makes the next instance, the address read and the files given
let nextModule = null;  // the instance the next start takes
let current = null;     // the running instance
let pending = null;     // the scheduled next pass
let events = [];        // the window's events, by the names the engine's window system takes
// Whether the engine was last told it has the focus: while it has not, it shows nothing new,
// and a present is the last frame again (at the canvas's new size).
let focused = false;
let frameSize = null;   // the frame's width and height, from the engine's window
let firstPicture = 0;   // the index of the start's first present after the warm-up
let wakeLock = null;

// A timedemo's slice: passes for this long at most, then the page answers again.
const timedemoSliceMs = 50;

// Once the files are there: the run the address asks for, and how each start gets its fresh
// instance.
export function prepareRuns(asked, makeInstance) {
  run = asked;
  prepare = makeInstance;
  nextModule = prepare();
}

// A window event for the running engine, by name (display/web/canvas_window_system.cpp).
export function sendEvent(name) {
  if (current) events.push(name);
}
onScreenChange(sendEvent);

// Whether the engine has the focus: a hidden tab takes it away. The loop goes on either way,
// as the native pause's does, but a hidden tab draws nothing.
export function setFocused(has) {
  if (!current || run.mode !== 'play' || state.phase !== 'running') return;
  focused = has;
  sendEvent(has ? 'focusGained' : 'focusLost');
  unschedule();
  schedule();
}

// The engine's window system and platform, as it calls them (Module.page).
export const page = {
  createWindow(title, width, height) {
    document.title = title;
    frameSize = { width, height };
  },
  showWindow() {
    showScreen();
    $('stage').classList.add('playing');
    $('start').hidden = true;
    $('end').hidden = true;
  },
  destroyWindow() {
    hideScreen();
  },
  setScreenSaver(enabled) {
    if (!enabled && navigator.wakeLock) {
      navigator.wakeLock.request('screen').then((lock) => { wakeLock = lock; }, () => {});
    } else if (enabled && wakeLock) {
      wakeLock.release().catch(() => {});
      wakeLock = null;
    }
  },
  nextEvent() {
    return events.shift() ?? '';
  },
  screenSize,
  present(pointer, width, height, x, y, w, h) {
    presentPicture(current.HEAPU8, pointer, width, height, x, y, w, h);
    if (!focused) return;
    const index = state.presents++;
    if (index === 0) state.firstPresentAt = performance.now();
    if (index === firstPicture) state.pictureAt = performance.now();
    if (typeof window.brinkhoefFrame === 'function') {
      const bytes = current._webFrameBytes();
      window.brinkhoefFrame(index, new Uint8ClampedArray(current.HEAPU8.buffer, bytes, frameSize.width * frameSize.height * 4));
    }
    if (run.mode === 'record' && state.presents >= run.frames) events.push('closeRequest');
  },
  ...audioPlatform,
  messageBox(text, caption) {
    showBox(text, caption, audioProblem());
  },
  firstPicture(index) {
    firstPicture = index;
  },
  where(demo) {
    state.demo = demo;
  },
  // The sentence of a link's moment the engine cannot take; one it takes is said no more.
  momentRefused(sentence) {
    refusedMoment = sentence;
  },
};

let refusedMoment = null;

// Has the engine read the link's moment, where it names one: before the start, where it starts;
// during play, a jump there. Its sentence where it names none.
function goToLinkMoment(module) {
  const moment = linkMoment(location.hash);
  if (moment === null) return;
  module.page.moment = moment;
  refusedMoment = null;
  if (!enter(() => module._webGoTo())) return;
  if (refusedMoment) say('moment', refusedMoment, 'engine');
  else forget((key) => key === 'moment');
}

// A link's new moment, during play, is a jump there (a recording and a timedemo keep theirs).
window.addEventListener('hashchange', () => {
  if (current && run.mode === 'play' && state.phase === 'running') goToLinkMoment(current);
});

// Calls into the engine. Where the program would end, exit() throws out of it: the demo has
// ended with that code. Anything else is the engine's own fault, said on the page.
function enter(call) {
  try {
    call();
    return true;
  } catch (error) {
    if (error && error.name === 'ExitStatus') {
      finish(error.status);
    } else {
      console.error(error);
      say('stopped', `The demo stopped on an error of its own: ${error && error.message}`);
      finish(null);
    }
    return false;
  }
}

function schedule() {
  if (run.mode !== 'play') {
    pending = { timer: setTimeout(tick, 0) };
  } else if (document.hidden) {
    // Nothing is drawn, but the loop goes on, as the native pause's does.
    pending = { timer: setTimeout(tick, 50) };
  } else {
    pending = { frame: requestAnimationFrame(tick) };
  }
}

function unschedule() {
  if (pending && pending.timer !== undefined) clearTimeout(pending.timer);
  if (pending && pending.frame !== undefined) cancelAnimationFrame(pending.frame);
  pending = null;
}

function timedemoProgress(done) {
  state.timedemoDone = done;
  $('status').textContent = `timedemo: ${done} of ${run.frames} frames`;
}

function tick() {
  pending = null;
  if (run.mode === 'timedemo') {
    let done = 0;
    if (!enter(() => { done = current._webTimedemoSlice(timedemoSliceMs); })) return;
    timedemoProgress(done);
  } else {
    // A recording runs as fast as it can, a few frames between looks at the page's events.
    const burst = run.mode === 'record' ? 8 : 1;
    for (let i = 0; i < burst; ++i) {
      if (state.phase !== 'running') return;
      state.passes += 1;
      if (!enter(() => current._webFrame())) return;
    }
  }
  if (state.phase === 'running') schedule();
}

export async function start() {
  if (!['ready', 'ended'].includes(state.phase)) return;
  state.phase = 'starting';
  state.startWanted = false;
  state.starts += 1;
  state.startedAt = performance.now();
  state.presents = 0;
  state.passes = 0;
  state.timedemoDone = 0;
  state.firstPresentAt = state.pictureAt = null;
  state.exitCode = null;
  forgetAudioProblem();
  // The engine says again what it cannot use.
  forget((key, notice) => notice.from === 'engine' || key === 'stopped' || key === 'start');
  renderCards();
  let module;
  try {
    module = await nextModule;
  } catch (error) {
    say('start', `The demo could not start: ${error && error.message}`);
    state.phase = 'ready';
    nextModule = prepare();
    renderCards();
    return;
  }
  if (run.mode === 'play') await outputRunning(1000);
  current = module;
  $('start').hidden = true;
  $('end').hidden = true;
  focused = !(run.mode === 'play' && document.hidden);
  events = focused ? ['focusGained'] : [];
  firstPicture = run.firstPicture;  // a straight start's; the engine says where a start at a moment has it
  state.demo = null;
  if (run.mode === 'timedemo') $('status').hidden = false;
  goToLinkMoment(module);
  if (state.phase === 'starting' && enter(() => module._webStart()) && state.phase === 'starting') {
    state.phase = 'running';
    idleLater();
    schedule();
  }
}

function finish(exitCode) {
  unschedule();
  // The last slice ends the timedemo from inside, once its figures are printed.
  if (run.mode === 'timedemo' && exitCode === 0) timedemoProgress(run.frames);
  current = null;
  state.exitCode = exitCode;
  if (run.mode === 'play') hideScreen();
  $('stage').classList.remove('playing');
  stopIdling();
  exitFullScreen();
  if (run.mode === 'play') nextModule = prepare();
  if (state.message) {
    state.phase = 'message';  // the end screen waits for the box
  } else {
    showEnd();
  }
}

// The end screen, once the program's box (if any) is dismissed.
export function showEnd() {
  state.phase = 'ended';
  renderCards();
}
