// Sound: the output opened in the gesture that asks for the start (browsers start sound only
// from one, so even a demo that starts after the load has it then), the music decoded ahead,
// muting, where the music is as it is heard (which the demo's clock follows), and the calls the
// engine's platform makes (platform/web/web_platform.cpp).
import { fileOf } from './files.js';
import { amount, size } from './format.js';
import { announcedLength } from './mp3.js';
import { print } from './notices.js';
import { state } from './state.js';

// from: where in the tune the source plays from; at: the context's time it plays that at.
const audio = { primed: null, context: null, source: null, gain: null, from: 0, at: 0 };
let problem = null;  // the sentence beside the program's box when the audio cannot start

function openOutput() {
  try {
    return { context: new AudioContext({ sampleRate: 44100 }) };
  } catch (error) {
    return { error };
  }
}

// In a gesture that asks for the start.
export function primeAudio() {
  if (!audio.primed && !audio.context) audio.primed = openOutput();
}

// Resolves once the output opened in the gesture plays and tells what is heard, or after ms
// at most (a browser that keeps it silent): a start then sets the demo's clock by music that
// moves, as a jump during play does, and the warm-up plays over the music's first moments.
export async function outputRunning(ms) {
  const context = audio.primed && audio.primed.context;
  if (!context) return;
  context.resume().catch(() => {});
  const until = performance.now() + ms;
  const heard = () => context.state === 'running' && (!context.getOutputTimestamp || context.getOutputTimestamp().performanceTime > 0);
  while (!heard() && performance.now() < until) await new Promise((resolve) => { setTimeout(resolve, 5); });
}

// When no start follows the gesture after all.
export function dropPrimedAudio() {
  if (audio.primed && audio.primed.context) audio.primed.context.close().catch(() => {});
  audio.primed = null;
}

// Muting sets the level only: the music plays on as the program plays it.
export function setMuted(muted) {
  state.muted = muted;
  if (audio.gain) audio.gain.gain.value = muted ? 0 : 1;
}

export const audioState = () => (audio.context ? audio.context.state : 'none');
export const volume = () => (audio.gain ? audio.gain.gain.value : null);
// Why the audio could not start, for the program's box; null where it could.
export const audioProblem = () => problem;
export function forgetAudioProblem() {
  problem = null;
}

// Decodes the music file's bytes into its value; returns the sentence of why it cannot. A
// stream shorter than its encoder's header says is flawed: it plays as far as it goes.
export async function decodeMusic(file, bytes, progress) {
  // Decoding takes the bytes away: they are measured first.
  const announced = announcedLength(bytes);
  const arrived = bytes.length;
  const have = arrived - (announced ? announced.start : 0);
  file.status = 'decoding';
  progress();
  try {
    // An offline context needs no gesture and decodes at the output's rate.
    file.value = await new OfflineAudioContext(2, 1, 44100).decodeAudioData(bytes.buffer);
  } catch {
    return `${file.name}: the browser cannot decode it as music (${size(arrived)} that are no MP3 it knows)`;
  }
  if (announced && have < announced.length) {
    file.flawed = `${file.name} is cut short (${amount(have, announced.length)}): the music stops after ${Math.round(file.value.duration)} s`;
  }
  return null;
}

// The context's time of the sample heard now: the output's last timestamp, moved on by the
// time since it was taken while the context runs (it comes a render quantum or a device buffer
// at a time), never past what has been rendered. Where the browser gives no timestamp, what
// has been rendered less the output's latency.
function heardTime(context) {
  const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
  if (stamp && stamp.performanceTime > 0) {
    const since = context.state === 'running' ? Math.max(0, performance.now() - stamp.performanceTime) / 1000 : 0;
    return Math.min(stamp.contextTime + since, context.currentTime);
  }
  return context.currentTime - (context.outputLatency || context.baseLatency || 0);
}

// Where in the tune the music is as it is heard now, in seconds; -1 while none plays. It stands
// still while the context does (suspended, or frozen with the page), and so does the picture.
// Just after a start it runs from below the start's moment, by the output's latency, as the
// tune would have played: the demo's clock then keeps the offset a start from the beginning has.
export function musicPlayed() {
  if (!audio.context || !audio.source) return -1;
  const position = audio.from + heardTime(audio.context) - audio.at;
  return position >= 0 && position < audio.source.buffer.duration ? position : -1;
}

// Away in the back/forward cache the page's script is held, and so is the picture: the music
// stops there too and both go on together from where they were on the way back, as a paused
// video does. The browser suspends the output itself where it can; this makes sure of both.
window.addEventListener('pagehide', (event) => {
  if (event.persisted && audio.context) audio.context.suspend().catch(() => {});
});
window.addEventListener('pageshow', (event) => {
  if (event.persisted && audio.context) audio.context.resume().catch(() => {});
});

function stopMusic() {
  if (audio.source) audio.source.stop();
  audio.source = null;
  audio.gain = null;
}

// The engine's calls: true where they succeed, as the program's audio answers.
export const audioPlatform = {
  audioInit() {
    const opened = audio.primed ?? openOutput();
    audio.primed = null;
    if (opened.error) {
      print(`brinkhoef: cannot open the audio output: ${opened.error.message}`, true);
      problem = `No sound: the browser gave the page no audio output (${opened.error.message}).`;
      return false;
    }
    audio.context = opened.context;
    return true;
  },
  // The stream's number: 1, the music the page decoded; 0 where it has none.
  audioOpen(path) {
    const music = fileOf('music');
    if (music && music.value) return 1;
    problem = (music && music.failure) || `${path} has not loaded`;
    print(`brinkhoef: cannot play ${path}: ${problem}`, true);
    return 0;
  },
  audioStart() {
    if (!audio.context) return false;
    audio.context.resume().catch(() => {});
    return true;
  },
  audioPlay(stream) {
    return audioPlatform.audioPlayFrom(stream, 0);
  },
  // Once, from that moment of the tune, in place of what played; nothing past its end.
  audioPlayFrom(stream, seconds) {
    if (!audio.context || stream !== 1) return false;
    stopMusic();
    const tune = fileOf('music').value;
    if (!(seconds >= 0 && seconds < tune.duration)) return false;
    audio.source = audio.context.createBufferSource();
    audio.source.buffer = tune;
    audio.gain = audio.context.createGain();
    audio.gain.gain.value = state.muted ? 0 : 1;
    audio.source.connect(audio.gain).connect(audio.context.destination);
    // Now, by the context's clock: the moment its position counts from.
    audio.at = audio.context.currentTime;
    audio.from = seconds;
    audio.source.start(audio.at, seconds);
    return true;
  },
  musicPlayed,
  audioStop() {
    stopMusic();
    return audio.context !== null;
  },
  audioFree() {
    if (!audio.context) return false;
    audioPlatform.audioStop();
    audio.context.close().catch(() => {});
    audio.context = null;
    return true;
  },
};
