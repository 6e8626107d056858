// The page around the demo's engine (brinkhoef.js and .wasm): it loads the engine, has it read
// the address, loads the data files the engine names, showing how much has arrived, and
// starts the run the address asks for; each failure it meets is one sentence on the page
// naming the file and the cause.
//   index.html                          the demo, started by a click, a tap or a key
//   index.html?record&frames=N&fps=F    --record's fixed clock and silence, from the load
//   index.html?timedemo=N&fps=F         --timedemo: N passes timed stage by stage, run in
//                                       slices that leave the tab responsive, then printed
//   ...&scale=MODE                      with any of them: how the frame is enlarged to the
//                                       canvas, as --scale: sharp (default), integer, nearest
// The engine reads the address with its own options and refuses it in a sentence the page
// shows. window.brinkhoef tells where the page is (state.js). Each frame shown goes to
// window.brinkhoefFrame(index, rgba) when a page script has set it. window.brinkhoefLimits,
// when set before the page runs, overrides the loading's limits ({ stallSeconds,
// loadSeconds }), for tests.
import { addressWords } from './address.js';
import { audioState, decodeMusic, dropPrimedAudio, primeAudio, volume } from './audio.js';
import { onBoxClosed } from './box.js';
import { renderCards, setAddressEmpty, showProgress } from './cards.js';
import { onRetry, showControls } from './controls.js';
import * as engine from './engine.js';
import { addDataFiles, engineReady, files, troubled, without } from './files.js';
import { listen } from './input.js';
import { beginLoad } from './loading.js';
import { engineLine, forget, onNoticesChanged, print, say } from './notices.js';
import { watchPolicy } from './policy.js';
import { page, prepareRuns, showEnd, start } from './run.js';
import { screenSize } from './screen.js';
import { state } from './state.js';

// A page that cannot run modules (opened as a file) has said so already (no-modules.js).
if (!window.brinkhoef) main();

function main() {
  // How long a file may send nothing, and how long the whole load may take, before the page
  // gives up on it and says so. At 500 KB/s the 5.5 MB take 11 s; two minutes carry a link a
  // tenth as fast, and a server that sends nothing for 20 s has stopped.
  const limits = { stallSeconds: 20, loadSeconds: 120, ...window.brinkhoefLimits };
  watchPolicy();
  const words = addressWords(location.search);

  window.brinkhoef = Object.assign(state, {
    screen: screenSize,  // the canvas: its backing store, its CSS size, the ratio
    audioState,
    volume,
  });
  setAddressEmpty(words.length === 0);
  onNoticesChanged(showControls);
  onBoxClosed(() => {
    if (state.phase === 'message') showEnd();
  });
  onRetry(load);
  listen(askToStart);

  let run = null;  // what the engine read from the address

  // What the page does with a file's bytes once they are all there: the sentence of why it
  // cannot use them, or null. A data file that fails to load is left out: the engine meets it
  // missing, as natively.
  function prepare(file, bytes) {
    if (file.kind === 'script') return engine.takeGlue(file, bytes);
    if (file.kind === 'wasm') return engine.takeCode(file, bytes);
    if (file.kind === 'music') return decodeMusic(file, bytes, showProgress);
    file.value = bytes;
    return null;
  }

  const newInstance = () => engine.newInstance(page, (text) => print(text, false), (text) => engineLine(text, without));

  // An instance that has read the address and holds the data files that arrived.
  async function readyInstance() {
    const instance = await newInstance();
    engine.readAddress(instance, words);
    engine.giveFiles(instance, files.filter((file) => file.kind === 'data' && file.value));
    return instance;
  }

  // Loads every file not yet loaded whole, the engine first: it reads the address and names
  // the data files. The sentences of what failed go on the page.
  async function load() {
    state.phase = 'loading';
    renderCards();
    const loading = beginLoad(limits);
    const fetchAgain = async (kinds) => {
      const wanted = files.filter((file) => kinds.includes(file.kind) && file.status !== 'ready');
      forget((key) => wanted.some((file) => file.name === key));
      await loading.fetch(wanted, prepare, showProgress);
      for (const file of wanted) {
        const why = file.failure ?? file.flawed;
        if (why) say(file.name, file.failure && file.without ? `${file.failure}; ${file.without}` : why);
      }
    };
    await fetchAgain(['script', 'wasm']);
    if (engineReady() && !run) {
      try {
        const answer = engine.readAddress(await newInstance(), words);
        if (answer.refusal) {
          loading.end();
          refuse(answer.refusal);
          return;
        }
        run = answer.run;
        Object.assign(state, { mode: run.mode, scale: run.scale });
        addDataFiles(answer.files);
      } catch (error) {
        say('start', `The demo could not start: ${error && error.message}`);
      }
    }
    if (run) await fetchAgain(['data', 'music']);
    loading.end();

    if (!run) {
      state.phase = 'failed';
      state.startWanted = false;
      dropPrimedAudio();
    } else {
      forget((key) => key === 'start');
      state.phase = 'ready';
      prepareRuns(run, readyInstance);
      // A start asked for during the load goes ahead only if everything arrived whole.
      if (run.mode !== 'play' || (state.startWanted && !troubled())) {
        start();
      } else {
        state.startWanted = false;
        dropPrimedAudio();
      }
    }
    renderCards();
  }

  function refuse(refusal) {
    state.phase = 'refused';
    state.refusal = refusal;
    state.startWanted = false;
    dropPrimedAudio();
    print(`brinkhoef: ${refusal.before}${refusal.value}${refusal.after}`, true);
    renderCards();
  }

  // A click, tap or key asks for the start: at once when everything is there, else once it is.
  function askToStart() {
    if (state.mode !== null && state.mode !== 'play') return;
    if (state.phase === 'loading') {
      state.startWanted = true;
      primeAudio();
      renderCards();
    } else if (state.phase === 'ready' || state.phase === 'ended') {
      primeAudio();
      start();
    }
  }

  if (!engine.hasSimd()) {
    state.phase = 'failed';
    say('browser', engine.browserWithoutSimd);
    renderCards();
  } else {
    load();
  }
}
