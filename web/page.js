// The page around the demo's module (brinkhoef.js and .wasm): it loads the module and the data
// files, showing how much has arrived, decodes the music, answers the module's window system
// and platform (Module.page below) and calls one frame of the demo per animation frame. Each
// failure it meets is one sentence on the page naming the file and the cause.
//   index.html                          the demo, started by a click, a tap or a key
//   index.html?record&frames=N&fps=F    --record's fixed clock and silence, from the load; each
//                                       shown frame goes to window.brinkhoefFrame(index, rgba)
//                                       when the page's user has set it
//   index.html?timedemo=N&fps=F         --timedemo: N passes timed stage by stage, run in
//                                       slices that leave the tab responsive, then printed
// N and F are read as the program reads its options: whole numbers from 1 to 100000000 and
// from 1 to 1000. window.brinkhoef tells where the page is (phase, exit code, frames shown,
// times, notices). window.brinkhoefLimits, when set before the page runs, overrides the
// loading's limits ({ stallSeconds, loadSeconds }), for tests.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const stage = $('stage');

  // How long a file may send nothing, and how long the whole load may take, before the page
  // gives up on it and says so. At 500 KB/s the 5.5 MB take 11 s; two minutes carry a link a
  // tenth as fast, and a server that sends nothing for 20 s has stopped.
  const limits = { stallSeconds: 20, loadSeconds: 120, ...window.brinkhoefLimits };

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

  // The codes display/web/canvas_window_system.cpp takes (pageEvents there).
  const windowEvent = { focusGained: 1, focusLost: 2, exposed: 3, escapeKey: 4, otherKey: 5, closeRequest: 6 };

  const state = {
    mode,
    phase: 'loading',     // loading, ready, starting, running, message, ended; failed (cannot start), refused (the address)
    starts: 0,
    exitCode: null,
    presents: 0,          // frames shown since the last start
    passes: 0,            // calls of the frame loop since the last start, shown or not
    timedemoDone: 0,      // passes of the timedemo done so far
    startedAt: null,      // performance.now() of the last start
    firstPresentAt: null,
    pictureAt: null,      // when the first frame after the warm-up was shown
    message: null,        // { caption, text } while a message box is up
    startWanted: false,   // a click or key arrived while loading
    muted: false,
    notices: [],          // the sentences on the page
    audioState: () => (audio.context ? audio.context.state : 'none'),
    volume: () => (audio.gain ? audio.gain.gain.value : null),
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

  function size(bytes) {
    if (bytes >= 1e6) return `${(bytes / 1e6).toFixed(1)} MB`;
    if (bytes >= 1e3) return `${Math.round(bytes / 1e3)} KB`;
    return `${bytes} bytes`;
  }

  // "1.2 of 4.5 MB": both in the unit of the whole.
  function amount(received, total) {
    if (!total) return size(received);
    if (total >= 1e6) return `${(received / 1e6).toFixed(1)} of ${(total / 1e6).toFixed(1)} MB`;
    if (total >= 1e3) return `${Math.round(received / 1e3)} of ${Math.round(total / 1e3)} KB`;
    return `${received} of ${total} bytes`;
  }

  function duration(seconds) {
    return seconds >= 120 && seconds % 60 === 0 ? `${seconds / 60} minutes` : `${seconds} s`;
  }

  // ---- Notices: one sentence per file (or subject), the page's own about what it loads and
  // the engine's stderr lines about what it could not use.

  const notices = new Map();  // key -> { text, from: 'page' | 'engine' }

  function renderNotices() {
    const list = $('notice-list');
    list.replaceChildren(...[...notices.values()].map(({ text }) => {
      const item = document.createElement('li');
      item.textContent = text;
      return item;
    }));
    state.notices = [...notices.values()].map(({ text }) => text);
    $('notices').hidden = notices.size === 0;
    showControls();
  }

  function say(key, text, from = 'page') {
    if (from === 'page') console.warn(`brinkhoef: ${text}`);
    notices.set(key, { text, from });
    renderNotices();
  }

  function forget(test) {
    for (const [key, notice] of notices) if (test(key, notice)) notices.delete(key);
    renderNotices();
  }

  // What a visitor sees for a data file the demo goes on without, by its row in the engine's
  // table (data-files.js).
  const consequences = {
    background: 'the band behind the text stays black',
    texture: 'the warped texture is left out',
    feto2: 'its scene shows only its background',
    mesh26: 'its scene shows only its background',
    glyphs: 'the pages are shown without text',
    music: 'the demo cannot play without it',
  };

  function consequenceOf(name) {
    const data = window.brinkhoefData;
    const id = data && data.ids ? data.ids[name] : undefined;
    return consequences[id];
  }

  // A line of the engine's on stderr. "brinkhoef: ..." lines say what it could not use: each
  // goes on the page, unless the page has already said why that file is missing.
  function engineLine(text) {
    output(text, true);
    const line = /^brinkhoef: (.*)$/.exec(text);
    if (!line) return;
    const file = /(?:^|[\s(])data\/([^\s:;()]+)/.exec(line[1]);
    const key = file ? file[1] : line[1];
    if (notices.has(key) && notices.get(key).from === 'page') return;
    const consequence = file && consequenceOf(key);
    const sentence = consequence && !line[1].includes(';') && !line[1].includes(' instead') ? `${line[1]}; ${consequence}` : line[1];
    say(key, sentence, 'engine');
  }

  // ---- Loading: the module's glue and code, the data files, the music; each with how much
  // has arrived, a limit on stalls and one on the whole load.

  const data = window.brinkhoefData;
  const items = [];
  if (data) {
    items.push({ name: 'brinkhoef.js', path: 'brinkhoef.js', kind: 'script' });
    items.push({ name: 'brinkhoef.wasm', path: 'brinkhoef.wasm', kind: 'wasm' });
    for (const name of data.files) items.push({ name, path: `data/${name}`, kind: 'data' });
    if (mode === 'play') items.push({ name: data.music, path: `data/${data.music}`, kind: 'music' });
  }
  for (const item of items) Object.assign(item, { status: 'waiting', received: 0, total: null, value: null, failure: null });
  const itemOf = (kind) => items.find((item) => item.kind === kind);

  let progressShown = false;
  function showProgress() {
    if (progressShown) return;
    progressShown = true;
    requestAnimationFrame(() => {
      progressShown = false;
      const music = itemOf('music');
      const rest = items.filter((item) => item !== music);
      const sum = (list, key) => list.reduce((total, item) => total + (item[key] ?? 0), 0);
      const known = (list) => list.every((item) => item.total !== null);
      const parts = [];
      if (music) parts.push(`music ${amount(music.received, known([music]) ? music.total : 0)}`);
      parts.push(`${music ? 'the rest' : 'the demo'} ${amount(sum(rest, 'received'), known(rest) ? sum(rest, 'total') : 0)}`);
      const decoding = music && music.status === 'decoding' ? ' · decoding the music…' : '';
      $('progress').textContent = `loading… ${parts.join(' · ')}${decoding}`;
      const bar = $('progress-bar');
      if (known(items)) {
        bar.max = sum(items, 'total');
        bar.value = sum(items, 'received');
      }
    });
  }

  // Where the encoder wrote the stream's length into its first frame (a Xing or Info header
  // with its byte count): that length and where the stream starts, or null.
  function announcedLength(bytes) {
    let start = 0;
    if (bytes.length >= 10 && bytes[0] === 0x49 && bytes[1] === 0x44 && bytes[2] === 0x33) {
      // An ID3v2 tag first: its size is four 7-bit bytes, a footer adds 10.
      start = 10 + (((bytes[6] & 127) << 21) | ((bytes[7] & 127) << 14) | ((bytes[8] & 127) << 7) | (bytes[9] & 127)) +
        (bytes[5] & 0x10 ? 10 : 0);
    }
    // The tag follows the side information, 9 to 32 bytes after the frame's 4-byte header.
    for (let at = start + 4; at <= start + 40 && at + 16 <= bytes.length; ++at) {
      const tag = String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
      if (tag !== 'Xing' && tag !== 'Info') continue;
      const view = new DataView(bytes.buffer, bytes.byteOffset + at + 4);
      const flags = view.getUint32(0);
      if (!(flags & 2)) return null;
      return { start, length: view.getUint32(flags & 1 ? 8 : 4) };
    }
    return null;
  }

  // WebAssembly SIMD, which the module is compiled for: a function of one v128 operation.
  const simdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
    65, 0, 253, 15, 253, 98, 11]);
  const browserWithoutSimd = 'This browser cannot run the demo: it needs WebAssembly SIMD (Chrome or Edge 91, Firefox 89, Safari 16.4 or later).';
  function hasSimd() {
    return typeof WebAssembly === 'object' && WebAssembly.validate(simdProbe);
  }

  // What the page does with a file's bytes once they are all there: the failure's sentence, or
  // null. A file that fails to load is left out: the engine meets it missing, as natively.
  async function prepare(item, bytes) {
    if (item.kind === 'script') {
      let factory;
      try {
        factory = new Function(`${new TextDecoder().decode(bytes)}\n;return createBrinkhoef;`)();
      } catch {
        factory = null;
      }
      if (typeof factory !== 'function') return `${item.name} is damaged or cut short (${size(bytes.length)} arrived): the demo cannot start`;
      item.value = factory;
    } else if (item.kind === 'wasm') {
      try {
        item.value = await WebAssembly.compile(bytes);
      } catch {
        return hasSimd() ? `${item.name} is damaged or cut short (${size(bytes.length)} arrived): the demo cannot start` : browserWithoutSimd;
      }
    } else if (item.kind === 'music') {
      // Decoding takes the bytes away: they are measured first.
      const announced = announcedLength(bytes);
      const arrived = bytes.length;
      const have = arrived - (announced ? announced.start : 0);
      item.status = 'decoding';
      showProgress();
      let buffer;
      try {
        // An offline context needs no gesture and decodes at the output's rate.
        buffer = await new OfflineAudioContext(2, 1, 44100).decodeAudioData(bytes.buffer);
      } catch {
        return `${item.name}: the browser cannot decode it as music (${size(arrived)} that are no MP3 it knows)`;
      }
      item.value = buffer;
      if (announced && have < announced.length) {
        item.flawed = `${item.name} is cut short (${amount(have, announced.length)}): the music stops after ${Math.round(buffer.duration)} s`;
      }
    } else {
      item.value = bytes;
    }
    return null;
  }

  async function download(item, giveUp) {
    const controller = new AbortController();
    let why = null;  // 'stall' or 'time', when the page ended the download
    let stallTimer = null;
    const stalled = () => {
      clearTimeout(stallTimer);
      stallTimer = setTimeout(() => { why = 'stall'; controller.abort(); }, limits.stallSeconds * 1000);
    };
    giveUp.push(() => { why = why ?? 'time'; controller.abort(); });
    Object.assign(item, { status: 'loading', received: 0, total: null, value: null, failure: null, flawed: null });
    showProgress();
    let bytes = null;
    stalled();
    try {
      const response = await fetch(item.path, { signal: controller.signal });
      if (!response.ok) {
        item.failure = `${item.name}: the server answered ${response.status}`;
      } else {
        const length = Number(response.headers.get('Content-Length'));
        // A compressed answer's length is not that of the bytes read.
        item.total = length > 0 && !response.headers.get('Content-Encoding') ? length : null;
        const reader = response.body.getReader();
        const chunks = [];
        for (;;) {
          stalled();
          const { done, value } = await reader.read();
          if (done) break;
          chunks.push(value);
          item.received += value.length;
          showProgress();
        }
        if (item.total !== null && item.received > item.total) item.total = null;
        bytes = new Uint8Array(item.received);
        let at = 0;
        for (const chunk of chunks) {
          bytes.set(chunk, at);
          at += chunk.length;
        }
      }
    } catch {
      const got = amount(item.received, item.total);
      item.failure = why === 'stall' ? `${item.name} stopped arriving: nothing came for ${limits.stallSeconds} s, after ${got}`
        : why === 'time' ? `${item.name} came too slowly: ${got} arrived in ${duration(limits.loadSeconds)}`
          : item.received > 0 ? `${item.name}: the connection broke off after ${got}`
            : `${item.name}: the server could not be reached`;
    } finally {
      clearTimeout(stallTimer);
    }
    if (bytes) item.failure = await prepare(item, bytes);
    item.status = item.failure ? 'failed' : item.flawed ? 'flawed' : 'ready';
    showProgress();
  }

  const moduleReady = () => ['script', 'wasm'].every((kind) => itemOf(kind).status === 'ready');

  // Loads every file not yet loaded whole; the sentences of what failed go on the page.
  async function load() {
    state.phase = 'loading';
    renderCards();
    const wanted = items.filter((item) => item.status !== 'ready');
    forget((key) => wanted.some((item) => item.name === key));
    const giveUp = [];
    const limit = setTimeout(() => giveUp.forEach((stop) => stop()), limits.loadSeconds * 1000);
    await Promise.all(wanted.map((item) => download(item, giveUp)));
    clearTimeout(limit);
    for (const item of wanted) {
      if (item.failure) {
        const consequence = item.kind === 'data' || item.kind === 'music' ? consequenceOf(item.name) : null;
        say(item.name, consequence ? `${item.failure}; ${consequence}` : item.failure);
      } else if (item.flawed) {
        say(item.name, item.flawed);
      }
    }
    const troubled = items.some((item) => item.status !== 'ready');
    if (!moduleReady()) {
      state.phase = 'failed';
      state.startWanted = false;
      dropPrimedAudio();
    } else {
      state.phase = 'ready';
      nextModule = instantiate();
      // A start asked for during the load goes ahead only if everything arrived whole.
      if (mode !== 'play' || (state.startWanted && !troubled)) {
        start();
      } else {
        state.startWanted = false;
        dropPrimedAudio();
      }
    }
    renderCards();
  }

  // ---- The canvas: the module's window and each picture it shows. Everything about the
  // canvas's size and scaling is here (and in page.css, #screen).

  const screen = (() => {
    const canvas = $('screen');
    const context = canvas.getContext('2d', { alpha: false });
    let view = null;  // the module's picture as the canvas takes it
    return {
      create(width, height) {
        canvas.width = width;
        canvas.height = height;
      },
      show() {
        context.fillStyle = '#000';
        context.fillRect(0, 0, canvas.width, canvas.height);
        canvas.hidden = false;
      },
      hide() {
        canvas.hidden = true;
        view = null;
      },
      // The picture stays where it is in the module's memory: one view of it serves every frame
      // until the memory grows (which gives it a new buffer) or the picture moves. Returns its
      // bytes, R, G, B, A.
      present(heap, pointer, width, height) {
        if (!view || view.data.buffer !== heap.buffer || view.pointer !== pointer) {
          const data = new Uint8ClampedArray(heap.buffer, pointer, width * height * 4);
          view = { data, pointer, image: new ImageData(data, width, height) };
        }
        context.putImageData(view.image, 0, 0);
        return view.data;
      },
      get visible() {
        return !canvas.hidden;
      },
    };
  })();

  // ---- Sound. Browsers start sound only from a gesture, so the output is opened in the click,
  // tap or key that asks for the start, even when the demo starts after the load.

  const audio = { primed: null, context: null, source: null, gain: null };

  function openAudioOutput() {
    try {
      return { context: new AudioContext({ sampleRate: 44100 }) };
    } catch (error) {
      return { error };
    }
  }

  function primeAudio() {
    if (mode === 'play' && !audio.primed && !audio.context) audio.primed = openAudioOutput();
  }

  function dropPrimedAudio() {
    if (audio.primed && audio.primed.context) audio.primed.context.close().catch(() => {});
    audio.primed = null;
  }

  // Muting sets the level only: the music plays on as the program plays it.
  function setMuted(muted) {
    state.muted = muted;
    if (audio.gain) audio.gain.gain.value = muted ? 0 : 1;
    const button = $('sound');
    button.textContent = muted ? 'Sound on' : 'Mute';
    button.setAttribute('aria-pressed', String(muted));
    showControls();
  }

  // ---- The module's window system and platform (display/web/canvas_window_system.cpp,
  // platform/web/web_platform.cpp).

  let events = [];
  let current = null;   // the running module
  let pending = null;   // the scheduled next frame
  let wakeLock = null;
  let audioProblem = null;  // the sentence beside the program's box when the audio cannot start

  const page = {
    createWindow(title, width, height) {
      document.title = title;
      screen.create(width, height);
    },
    showWindow() {
      screen.show();
      stage.classList.add('playing');
      $('start').hidden = true;
      $('end').hidden = true;
    },
    destroyWindow() {
      screen.hide();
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
      const pixels = screen.present(current.HEAPU8, pointer, width, height);
      const index = state.presents++;
      if (index === 0) state.firstPresentAt = performance.now();
      if (index === 71) state.pictureAt = performance.now();  // 70 warm-up frames, then a black one
      if (mode === 'record') {
        if (typeof window.brinkhoefFrame === 'function') window.brinkhoefFrame(index, pixels);
        if (state.presents >= address.frames) events.push(windowEvent.closeRequest);
      }
    },

    audioInit() {
      const opened = audio.primed ?? openAudioOutput();
      audio.primed = null;
      if (opened.error) {
        output(`brinkhoef: cannot open the audio output: ${opened.error.message}`, true);
        audioProblem = `No sound: the browser gave the page no audio output (${opened.error.message}).`;
        return false;
      }
      audio.context = opened.context;
      return true;
    },
    audioOpen(path) {
      const music = itemOf('music');
      if (music && music.value) return 1;
      const why = (music && music.failure) || `${path} has not loaded`;
      output(`brinkhoef: cannot play ${path}: ${why}`, true);
      audioProblem = why;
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
      audio.source.buffer = itemOf('music').value;
      audio.gain = audio.context.createGain();
      audio.gain.gain.value = state.muted ? 0 : 1;
      audio.source.connect(audio.gain).connect(audio.context.destination);
      audio.source.start();  // once, from its start
      return true;
    },
    audioStop() {
      if (audio.source) audio.source.stop();
      audio.source = null;
      audio.gain = null;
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
      $('message-why').textContent = audioProblem ?? '';
      $('message-why').hidden = !audioProblem;
      $('message').hidden = false;
      stage.classList.add('boxed');
      $('message-ok').focus();
    },
  };

  // ---- Runs of the demo.

  // A fresh module for every start, as a program starts afresh, from the code compiled once.
  let nextModule = null;
  function instantiate() {
    const code = itemOf('wasm').value;
    const files = items.filter((item) => item.kind === 'data' && item.value);
    return itemOf('script').value({
      page,
      print: (text) => output(text, false),
      printErr: engineLine,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code),
          (error) => say('start', `The demo could not start: ${error.message}`));
        return {};
      },
      preRun: [(module) => {
        module.FS.mkdir('/data');
        for (const item of files) module.FS.writeFile(`/data/${item.name}`, item.value);
      }],
    });
  }

  // Calls into the module. Where the program would end, exit() throws out of it: the demo
  // has ended with that code. Anything else is the module's own fault, said on the page.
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
    audioProblem = null;
    // The engine says again what it cannot use.
    forget((key, notice) => notice.from === 'engine' || key === 'stopped' || key === 'start');
    renderCards();
    let module;
    try {
      module = await nextModule;
    } catch (error) {
      say('start', `The demo could not start: ${error && error.message}`);
      state.phase = 'ready';
      nextModule = instantiate();
      renderCards();
      return;
    }
    current = module;
    $('start').hidden = true;
    $('end').hidden = true;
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
      idleLater();
      schedule();
    }
  }

  function finish(exitCode) {
    unschedule();
    // The last slice ends the timedemo from inside, once its figures are printed.
    if (mode === 'timedemo' && exitCode === 0) timedemoProgress(address.passes);
    current = null;
    state.exitCode = exitCode;
    if (mode === 'play') screen.hide();
    stage.classList.remove('playing', 'idle');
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
    renderCards();
  }

  // ---- The cards and what they say.

  const touch = window.matchMedia('(pointer: coarse)').matches;
  if (touch) {
    $('prompt').textContent = 'tap to start';
    $('keys').textContent = 'music, eight pages and three scenes in an endless cycle · double tap: full screen';
    $('again').textContent = 'tap to start it again';
  }
  const promptText = $('prompt').textContent;

  function renderCards() {
    const phase = state.phase;
    // A start keeps the card it came from until the demo's window shows.
    if (phase === 'starting') return;
    if (mode === 'play') {
      $('start').hidden = !['loading', 'ready', 'failed', 'refused'].includes(phase);
      $('end').hidden = phase !== 'ended';
    } else {
      $('start').hidden = !['loading', 'failed', 'refused'].includes(phase);
      $('end').hidden = true;
    }
    $('loading').hidden = phase !== 'loading';
    $('controls').hidden = mode !== 'play' || phase === 'failed' || phase === 'refused';
    $('keys').hidden = mode !== 'play' || phase === 'failed' || phase === 'refused';
    const prompt = $('prompt');
    if (phase === 'failed' || phase === 'refused') {
      prompt.textContent = phase === 'refused' ? refusal : 'The demo cannot start here.';
    } else if (mode !== 'play') {
      prompt.textContent = mode === 'record' ? 'recording…' : 'timedemo…';
    } else if (phase === 'loading' && state.startWanted) {
      prompt.textContent = 'starting as soon as everything has arrived';
    } else {
      prompt.textContent = promptText;
    }
    $('retry').hidden = phase === 'refused' || phase === 'loading' || !items.some((item) => item.status === 'failed' || item.status === 'flawed') ||
      !['ready', 'ended', 'failed'].includes(phase);
  }

  // ---- The controls, and the fading of what lies over the picture while the demo plays.

  let idleTimer = null;
  function idleLater() {
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => {
      if (state.phase === 'running' && mode === 'play') stage.classList.add('idle');
    }, 3000);
  }
  function showControls() {
    stage.classList.remove('idle');
    if (state.phase === 'running') idleLater();
  }

  const fullScreenEnabled = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  const fullScreenElement = () => document.fullscreenElement ?? document.webkitFullscreenElement ?? null;
  function toggleFullScreen() {
    if (fullScreenElement()) {
      (document.exitFullscreen ?? document.webkitExitFullscreen).call(document)?.catch?.(() => {});
    } else {
      const request = stage.requestFullscreen ?? stage.webkitRequestFullscreen;
      request?.call(stage)?.catch?.((error) => output(`brinkhoef: no full screen: ${error.message}`, true));
    }
  }
  $('fullscreen').hidden = !fullScreenEnabled;
  for (const name of ['fullscreenchange', 'webkitfullscreenchange']) {
    document.addEventListener(name, () => {
      $('fullscreen').textContent = fullScreenElement() ? 'Leave full screen' : 'Full screen';
    });
  }

  // The buttons let go of the focus, so that the next key goes to the demo (M and F do
  // what they do from the keyboard).
  $('sound').addEventListener('click', (event) => {
    event.currentTarget.blur();
    setMuted(!state.muted);
  });
  $('fullscreen').addEventListener('click', (event) => {
    event.currentTarget.blur();
    toggleFullScreen();
  });
  $('retry').addEventListener('click', () => {
    if (['ready', 'ended', 'failed'].includes(state.phase)) load();
  });
  $('message-ok').addEventListener('click', () => {
    $('message').hidden = true;
    stage.classList.remove('boxed');
    state.message = null;
    if (state.phase === 'message') showEnd();
  });

  // A click, tap or key asks for the start: at once when everything is there, else once it is.
  function askToStart() {
    if (mode !== 'play') return;
    if (state.phase === 'loading') {
      state.startWanted = true;
      primeAudio();
      renderCards();
    } else if (state.phase === 'ready' || state.phase === 'ended') {
      primeAudio();
      start();
    }
  }

  // The browser's own shortcuts stay the browser's: reload, find, zoom, focus moves, tabs.
  const leftToBrowser = (event) => event.ctrlKey || event.altKey || event.metaKey || event.key === 'Tab' ||
    /^F[0-9]+$/.test(event.key) || event.isComposing;
  const modifiers = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'OS', 'Unidentified']);

  document.addEventListener('keydown', (event) => {
    if (mode !== 'play' || modifiers.has(event.key) || leftToBrowser(event)) return;
    if (!$('message').hidden) return;  // the box's button takes Enter and Space
    if (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) return;
    if (event.key === 'm' || event.key === 'M') {
      event.preventDefault();
      setMuted(!state.muted);
    } else if (state.phase === 'running') {
      if (event.key === 'f' || event.key === 'F') {
        toggleFullScreen();
      } else if (event.key === 'Escape') {
        // In full screen the browser keeps Escape to leave it.
        if (!fullScreenElement()) events.push(windowEvent.escapeKey);
      } else {
        events.push(windowEvent.otherKey);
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
    if (state.phase === 'running' && mode === 'play' && !event.target.closest('button')) toggleFullScreen();
  });
  stage.addEventListener('pointermove', showControls);
  stage.addEventListener('pointerdown', showControls);
  document.addEventListener('visibilitychange', () => {
    if (mode !== 'play' || state.phase !== 'running') return;
    events.push(document.hidden ? windowEvent.focusLost : windowEvent.focusGained);
    unschedule();
    schedule();
  });

  if (refusal) {
    state.phase = 'refused';
    output(`brinkhoef: ${refusal}`, true);
    renderCards();
  } else if (!data) {
    state.phase = 'failed';
    say('data-files.js', 'data-files.js did not load: the page does not know its files');
    renderCards();
  } else if (location.protocol === 'file:') {
    // Browsers fetch nothing for a page opened as a file.
    state.phase = 'failed';
    say('file', 'Opened as a file, the page cannot fetch its files: serve its folder with a web server.');
    renderCards();
  } else if (typeof WebAssembly !== 'object' || !hasSimd()) {
    state.phase = 'failed';
    say('browser', browserWithoutSimd);
    renderCards();
  } else {
    load();
  }
})();
