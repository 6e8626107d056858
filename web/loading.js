// Fetching the page's files: how much of each has arrived, a limit on stalls and one on the
// whole load, and the sentence of what went wrong.
import { amount, duration, size } from './format.js';
import { forbidden, isOf, refusedBy } from './policy.js';

// One load of the page, which fetches its files in turns (the engine, then the data files it
// names) under one limit on the whole: { fetch(files, prepare, progress), end() }.
// prepare(file, bytes) makes a file's value from its bytes, or returns the sentence of why it
// cannot; progress() is called as bytes arrive.
export function beginLoad(limits) {
  const stops = new Set();
  let expired = false;
  const timer = setTimeout(() => {
    expired = true;
    for (const stop of stops) stop();
  }, limits.loadSeconds * 1000);
  return {
    async fetch(files, prepare, progress) {
      await Promise.all(files.map(async (file) => {
        const bytes = await download(file, limits, (stop) => {
          if (expired) stop();
          stops.add(stop);
          return () => stops.delete(stop);
        }, progress);
        if (bytes) file.failure = await prepare(file, bytes);
        file.status = file.failure ? 'failed' : file.flawed ? 'flawed' : 'ready';
        progress();
      }));
    },
    end: () => clearTimeout(timer),
  };
}

// The file's bytes, or null with file.failure saying why they did not all arrive.
// onTimeLimit(stop) registers what ends the download when the load's time is up.
async function download(file, limits, onTimeLimit, progress) {
  const controller = new AbortController();
  let why = null;  // 'stall' or 'time', when the page ended the download
  let stallTimer = null;
  const stalled = () => {
    clearTimeout(stallTimer);
    stallTimer = setTimeout(() => { why = 'stall'; controller.abort(); }, limits.stallSeconds * 1000);
  };
  const forget = onTimeLimit(() => { why = why ?? 'time'; controller.abort(); });
  Object.assign(file, { status: 'loading', received: 0, total: null, value: null, failure: null, flawed: null, lasting: false });
  progress();
  let bytes = null;
  stalled();
  try {
    const response = await fetch(file.path, { signal: controller.signal });
    if (!response.ok) {
      file.failure = `${file.name}: the server answered ${response.status}`;
    } else {
      const length = Number(response.headers.get('Content-Length'));
      // A compressed answer's length is not that of the bytes read.
      file.total = length > 0 && !response.headers.get('Content-Encoding') ? length : null;
      const reader = response.body.getReader();
      const chunks = [];
      for (;;) {
        stalled();
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        file.received += value.length;
        progress();
      }
      if (file.total !== null && file.received > file.total) file.total = null;
      bytes = new Uint8Array(file.received);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
      // A server's page of its own (an error, or its index for every address) in the file's place.
      if (isWebPage(response.headers.get('Content-Type'), bytes)) {
        file.failure = `${file.name}: the server answered with a web page (${size(bytes.length)}) instead of the file`;
        bytes = null;
      }
    }
  } catch {
    clearTimeout(stallTimer);
    const got = amount(file.received, file.total);
    // Refused by the site's policy, a fetch fails as an unreachable server does.
    const directive = why || file.received > 0 ? null : await refusedBy(isOf(file.path));
    if (directive) file.lasting = true;
    file.failure = why === 'stall' ? `${file.name} stopped arriving: nothing came for ${limits.stallSeconds} s, after ${got}`
      : why === 'time' ? `${file.name} came too slowly: ${got} arrived in ${duration(limits.loadSeconds)}`
        : file.received > 0 ? `${file.name}: the connection broke off after ${got}`
          : directive ? forbidden(file, 'fetching it', directive)
            : `${file.name}: the server could not be reached`;
  } finally {
    clearTimeout(stallTimer);
    forget();
  }
  return bytes;
}

// Whether an answer is a web page: said so by its type, or, whatever the type, beginning as
// one does (after any byte-order mark and white space).
export function isWebPage(type, bytes) {
  if (/^\s*text\/html\b/i.test(type ?? '')) return true;
  let at = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  while (at < bytes.length && [0x09, 0x0a, 0x0c, 0x0d, 0x20].includes(bytes[at])) at += 1;
  const start = String.fromCharCode(...bytes.subarray(at, at + 14)).toLowerCase();
  return start.startsWith('<!doctype html') || start.startsWith('<html');
}

// What the card says of the load: "loading… music 1.2 of 4.5 MB · the rest 0.6 of 1.0 MB",
// the whole in each part once every file's length is known; and the bar's value and maximum,
// once every length is known, else null.
export function progressOf(files) {
  const music = files.find((file) => file.kind === 'music');
  const rest = files.filter((file) => file !== music);
  const sum = (list, key) => list.reduce((total, file) => total + (file[key] ?? 0), 0);
  const known = (list) => list.every((file) => file.total !== null);
  const parts = [];
  if (music) parts.push(`music ${amount(music.received, known([music]) ? music.total : 0)}`);
  parts.push(`${music ? 'the rest' : 'the demo'} ${amount(sum(rest, 'received'), known(rest) ? sum(rest, 'total') : 0)}`);
  const decoding = music && music.status === 'decoding' ? ' · decoding the music…' : '';
  return {
    text: `loading… ${parts.join(' · ')}${decoding}`,
    bar: known(files) ? { value: sum(files, 'received'), max: sum(files, 'total') } : null,
  };
}
