// Sound: the output opened in the gesture that asks for the start (browsers start sound only
// from one, so even a demo that starts after the load has it then), the music decoded ahead,
// muting, and the calls the engine's platform makes (platform/web/web_platform.cpp).
import { fileOf } from './files.js';
import { amount, size } from './format.js';
import { announcedLength } from './mp3.js';
import { print } from './notices.js';
import { state } from './state.js';

const audio = { primed: null, context: null, source: null, gain: null };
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
    if (!audio.context || stream !== 1) return false;
    audio.source = audio.context.createBufferSource();
    audio.source.buffer = fileOf('music').value;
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
    audioPlatform.audioStop();
    audio.context.close().catch(() => {});
    audio.context = null;
    return true;
  },
};
