// The page around the demo's module (brinkhoef.js and .wasm): it fetches the data files into
// the module's file system, decodes the music, answers the module's window system and
// platform (Module.page below) and calls one frame of the demo per animation frame.
//   index.html                          the demo, started by a click or a key
//   index.html?record&frames=N&fps=F    --record's fixed clock and silence, from the load; each
//                                       shown frame goes to window.brinkhoefFrame(index, rgba)
//                                       when the page's user has set it
//   index.html?timedemo=N&fps=F         --timedemo: N passes timed stage by stage, run in
//                                       slices that leave the tab responsive, then printed
// N and F are read as the program reads its options: whole numbers from 1 to 100000000 and
// from 1 to 1000; anything else is refused in a sentence on the page, and nothing runs.
// window.brinkhoef tells where the page is (phase, exit code, frames shown, times).
'use strict';

(() => {
  // The numbers of the address, in the program's ranges (core/options.cpp).
  const mostFrames = 100000000;
  const numberRanges = { frames: [1, mostFrames], timedemo: [1, mostFrames], fps: [1, 1000] };

  // The address's mode and numbers, read as strictly as the program reads its command line;
  // throws the sentence that refuses it.
  function readAddress(params) {
    const given = (name) => params.has(name);
    const whole = (name) => {
      const [low, high] = numberRanges[name];
      const text = params.get(name);
      if (/^-?[0-9]+$/.test(text)) {
        const value = Number(text);
        if (value >= low && value <= high) return value;
      }
      const shown = text === '' ? `${name} without a number` : `${name}=${text}`;
      throw new Error(`The address gives ${shown}, where ${name} needs a whole number from ${low} to ${high}.`);
    };
    const numbers = {};
    for (const name of Object.keys(numberRanges)) if (given(name)) numbers[name] = whole(name);
    // What goes with what, as the program's rules say it.
    if (given('record') && given('timedemo')) throw new Error('The address gives both record and timedemo; only one of them can run.');
    if (given('record') && !given('frames')) throw new Error(`The address gives record without frames; record needs frames=N, a whole number from 1 to ${mostFrames}.`);
    if (given('frames') && !given('record')) throw new Error('The address gives frames without record; frames only applies to record.');
    if (given('fps') && !given('record') && !given('timedemo')) throw new Error('The address gives fps without record or timedemo; fps only applies to those.');
    const mode = given('record') ? 'record' : given('timedemo') ? 'timedemo' : 'play';
    return { mode, frames: numbers.frames ?? 0, passes: numbers.timedemo ?? 0, fps: numbers.fps ?? 60 };
  }

  let address = { mode: new URLSearchParams(location.search).has('record') ? 'record' : 'play' };
  let refusal = null;
  try {
    address = readAddress(new URLSearchParams(location.search));
  } catch (error) {
    refusal = error.message;
  }
  const mode = address.mode;

  // What the engine reads from its file system (data-files.js, which the build writes from the
  // engine's table); the music goes to the browser's decoder.
  const dataFiles = window.brinkhoefData.files;
  const musicPath = `data/${window.brinkhoefData.music}`;

  // The codes display/web/canvas_window_system.cpp takes (pageEvents there).
  const windowEvent = { focusGained: 1, focusLost: 2, exposed: 3, escapeKey: 4, otherKey: 5, closeRequest: 6 };

  const $ = (id) => document.getElementById(id);
  const stage = $('stage');
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });

  const state = {
    mode,
    phase: 'loading',     // loading, ready, starting, running, message, ended; refused (the address)
    starts: 0,
    exitCode: null,
    presents: 0,          // frames shown since the last start
    passes: 0,            // calls of the frame loop since the last start, shown or not
    timedemoDone: 0,      // passes of the timedemo done so far
    startedAt: null,      // performance.now() of the last start
    firstPresentAt: null,
    pictureAt: null,      // when the first frame after the warm-up was shown
    message: null,        // { caption, text } while a message box is up
    audioState: () => (audio.context ? audio.context.state : 'none'),
  };
  window.brinkhoef = state;

  function output(text, isError) {
    (isError ? console.error : console.log)(text);
    if (mode === 'timedemo') {
      const pre = $('output');
      pre.hidden = false;
      pre.textContent += text + '\n';
    }
  }

  async function fetchBytes(path) {
    const response = await fetch(path);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // A file that cannot be had is left out: the engine meets it missing, as it would natively.
  const files = Promise.all(dataFiles.map((name) => fetchBytes(`data/${name}`).then(
    (bytes) => [name, bytes],
    (error) => { output(`brinkhoef: cannot load data/${name}: ${error.message}`, true); return null; })));

  // Decoded before the gesture, so that the start answers at once; an offline context needs no
  // gesture and decodes at the output's rate.
  const music = mode !== 'play' ? null : fetchBytes(musicPath)
    .then((bytes) => new OfflineAudioContext(2, 1, 44100).decodeAudioData(bytes.buffer))
    .then((buffer) => ({ buffer }), (error) => ({ error: error.message || String(error) }));

  const audio = { context: null, source: null, decoded: null };
  let events = [];
  let current = null;   // the running module
  let pending = null;   // the scheduled next frame
  let wakeLock = null;
  let view = null;      // the module's picture as the canvas takes it

  // The module's window system and platform (display/web/canvas_window_system.cpp,
  // platform/web/web_platform.cpp).
  const page = {
    createWindow(title, width, height) {
      document.title = title;
      canvas.width = width;
      canvas.height = height;
    },
    showWindow() {
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
      canvas.hidden = false;
    },
    destroyWindow() {
      canvas.hidden = true;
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
      return events.length ? events.shift() : 0;
    },
    present(pointer, width, height) {
      // The picture stays where it is in the module's memory: one view of it serves every frame
      // until the memory grows (which gives it a new buffer) or the picture moves.
      if (!view || view.data.buffer !== current.HEAPU8.buffer || view.pointer !== pointer) {
        const data = new Uint8ClampedArray(current.HEAPU8.buffer, pointer, width * height * 4);
        view = { data, pointer, image: new ImageData(data, width, height) };
      }
      const pixels = view.data;
      context.putImageData(view.image, 0, 0);
      const index = state.presents++;
      if (index === 0) state.firstPresentAt = performance.now();
      if (index === 71) state.pictureAt = performance.now();  // 70 warm-up frames, then a black one
      if (mode === 'record') {
        if (typeof window.brinkhoefFrame === 'function') window.brinkhoefFrame(index, pixels);
        if (state.presents >= address.frames) events.push(windowEvent.closeRequest);
      }
    },

    audioInit() {
      try {
        audio.context = new AudioContext({ sampleRate: 44100 });
        return true;
      } catch (error) {
        output(`brinkhoef: cannot open the audio output: ${error.message}`, true);
        return false;
      }
    },
    audioOpen(path) {
      if (audio.decoded && audio.decoded.buffer) return 1;
      output(`brinkhoef: cannot play ${path}: ${audio.decoded ? audio.decoded.error : 'not loaded'}`, true);
      return 0;
    },
    audioStart() {
      if (!audio.context) return false;
      audio.context.resume().catch(() => {});
      return true;
    },
    audioPlay(stream) {
      if (!audio.context || stream !== 1) return false;
      audio.source = audio.context.createBufferSource();
      audio.source.buffer = audio.decoded.buffer;
      audio.source.connect(audio.context.destination);
      audio.source.start();  // once, from its start
      return true;
    },
    audioStop() {
      if (audio.source) audio.source.stop();
      audio.source = null;
      return audio.context !== null;
    },
    audioFree() {
      if (!audio.context) return false;
      page.audioStop();
      audio.context.close().catch(() => {});
      audio.context = null;
      return true;
    },
    messageBox(text, caption) {
      state.message = { caption, text };
      $('message-caption').textContent = caption;
      $('message-text').textContent = text;
      $('message').hidden = false;
      $('message-ok').focus();
    },
  };

  // A fresh module for every start, as a program starts afresh.
  async function instantiate() {
    const fetched = (await files).filter((entry) => entry !== null);
    return createBrinkhoef({
      page,
      print: (text) => output(text, false),
      printErr: (text) => output(text, true),
      preRun: [(module) => {
        module.FS.mkdir('/data');
        for (const [name, bytes] of fetched) module.FS.writeFile(`/data/${name}`, bytes);
      }],
    });
  }
  let nextModule = instantiate();

  // Calls into the module. Where the program would end, exit() throws out of it: the demo
  // has ended with that code.
  function enter(call) {
    try {
      call();
      return true;
    } catch (error) {
      if (error && error.name === 'ExitStatus') {
        finish(error.status);
        return false;
      }
      throw error;
    }
  }

  function schedule() {
    if (mode === 'record' || mode === 'timedemo') {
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

  // A timedemo's slice: passes for this long at most, then the page answers again.
  const timedemoSliceMs = 50;

  function timedemoProgress(done) {
    state.timedemoDone = done;
    $('status').textContent = `timedemo: ${done} of ${address.passes} frames`;
  }

  function tick() {
    pending = null;
    if (mode === 'timedemo') {
      let done = 0;
      if (!enter(() => { done = current._webTimedemoSlice(timedemoSliceMs); })) return;
      timedemoProgress(done);
    } else {
      // A recording runs as fast as it can, a few frames between looks at the page's events.
      const burst = mode === 'record' ? 8 : 1;
      for (let i = 0; i < burst; ++i) {
        if (state.phase !== 'running') return;
        state.passes += 1;
        if (!enter(() => current._webFrame())) return;
      }
    }
    if (state.phase === 'running') schedule();
  }

  async function start() {
    if (!['loading', 'ready', 'ended'].includes(state.phase)) return;
    state.phase = 'starting';
    state.starts += 1;
    state.startedAt = performance.now();
    state.presents = 0;
    state.passes = 0;
    state.timedemoDone = 0;
    state.firstPresentAt = state.pictureAt = null;
    state.exitCode = null;
    $('start').hidden = true;
    $('end').hidden = true;
    let module;
    try {
      [module, audio.decoded] = await Promise.all([nextModule, music]);
    } catch (error) {
      output(`brinkhoef: cannot load the program: ${error.message}`, true);
      $('loading').textContent = `cannot load the program: ${error.message}`;
      $('start').hidden = false;
      state.phase = 'ended';
      return;
    }
    current = module;
    events = mode === 'play' && document.hidden ? [] : [windowEvent.focusGained];
    const begun = enter(() => {
      if (mode === 'play') {
        module._webPlay();
      } else if (mode === 'record') {
        module._webRecord(address.fps);
      } else {
        module._webTimedemo(address.passes, address.fps);
        $('status').hidden = false;
      }
    });
    if (begun && state.phase === 'starting') {
      state.phase = 'running';
      schedule();
    }
  }

  function finish(exitCode) {
    unschedule();
    // The last slice ends the timedemo from inside, once its figures are printed.
    if (mode === 'timedemo' && exitCode === 0) timedemoProgress(address.passes);
    current = null;
    view = null;
    state.exitCode = exitCode;
    canvas.hidden = mode === 'play';
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    if (mode === 'play') nextModule = instantiate();
    if (state.message) {
      state.phase = 'message';  // the end screen waits for the box
    } else {
      showEnd();
    }
  }

  function showEnd() {
    state.phase = 'ended';
    $('end').hidden = mode !== 'play';
  }

  $('message-ok').addEventListener('click', () => {
    $('message').hidden = true;
    state.message = null;
    if (state.phase === 'message') showEnd();
  });

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch((error) => output(`brinkhoef: no full screen: ${error.message}`, true));
    }
  }

  const modifiers = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock']);
  document.addEventListener('keydown', (event) => {
    if (mode !== 'play' || modifiers.has(event.key)) return;
    if (!$('start').hidden || !$('end').hidden) {
      event.preventDefault();
      start();
    } else if (state.phase === 'running') {
      if (event.key === 'f' || event.key === 'F') {
        toggleFullScreen();
      } else if (event.key === 'Escape') {
        // In full screen the browser keeps Escape to leave it.
        if (!document.fullscreenElement) events.push(windowEvent.escapeKey);
      } else {
        events.push(windowEvent.otherKey);
      }
    }
  });
  $('start').addEventListener('click', start);
  $('end').addEventListener('click', start);
  canvas.addEventListener('dblclick', () => {
    if (state.phase === 'running') toggleFullScreen();
  });
  document.addEventListener('visibilitychange', () => {
    if (mode !== 'play' || state.phase !== 'running') return;
    events.push(document.hidden ? windowEvent.focusLost : windowEvent.focusGained);
    unschedule();
    schedule();
  });

  if (refusal) {
    state.phase = 'refused';
    output(`brinkhoef: ${refusal}`, true);
    $('prompt').textContent = refusal;
    $('keys').hidden = true;
    $('loading').hidden = true;
    return;
  }
  Promise.all([nextModule, music]).then(() => {
    $('loading').hidden = true;
    if (state.phase === 'loading') state.phase = 'ready';
  }, (error) => {
    $('loading').textContent = `cannot load the program: ${error.message}`;
  });
  if (mode !== 'play') {
    $('start').hidden = true;
    start();
  }
})();
