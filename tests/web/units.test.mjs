// The page's pure modules under node, without a browser: the address's words, amounts and
// times as the sentences give them, the MP3 header's announced length, the notice a line of
// the engine makes, what the card says of a load, and a server's web page in a file's place.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { addressWords, linkMoment } from '../../web/address.js';
import { amount, duration, size } from '../../web/format.js';
import { isWebPage, progressOf } from '../../web/loading.js';
import { announcedLength } from '../../web/mp3.js';
import { noticeOfLine } from '../../web/notices.js';

test('the address goes to the engine word for word, in order, a bare name with an empty value', () => {
  const cases = [
    ['', []],
    ['?', []],
    ['?record&frames=80&fps=1000', [['record', ''], ['frames', '80'], ['fps', '1000']]],
    ['?timedemo=&scale', [['timedemo', ''], ['scale', '']]],
    // Decoded as a browser decodes a query; repeated names are all passed on.
    ['?timedemo=%2B600&scale=a+b&fps=30&fps=x', [['timedemo', '+600'], ['scale', 'a b'], ['fps', '30'], ['fps', 'x']]],
  ];
  for (const [search, words] of cases) assert.deepEqual(addressWords(search), words, search);
});

test('a link\'s fragment names a moment by t=, among other words, decoded; the last where it names several', () => {
  const cases = [
    ['', null], ['#', null], ['#top', null], ['#tt=5', null],
    ['#t=83.5', '83.5'], ['#t=1%3A23.5', '1:23.5'], ['#x&t=9', '9'], ['#t=1&t=2', '2'],
    // Left for the engine to refuse: empty, or no moment at all.
    ['#t=', ''], ['#t', ''], ['#t=-3', '-3'],
  ];
  for (const [hash, moment] of cases) assert.equal(linkMoment(hash), moment, hash);
});

test('amounts and times in the unit of the whole', () => {
  const cases = [
    [size(226), '226 bytes'], [size(999), '999 bytes'], [size(1000), '1 KB'], [size(71494), '71 KB'],
    [size(999999), '1000 KB'], [size(1e6), '1.0 MB'], [size(4457462), '4.5 MB'],
    [amount(17, 0), '17 bytes'], [amount(17, 226), '17 of 226 bytes'], [amount(20000, 131876), '20 of 132 KB'],
    [amount(300000, 4457462), '0.3 of 4.5 MB'], [amount(1000000, 4457462), '1.0 of 4.5 MB'],
    [duration(2), '2 s'], [duration(90), '90 s'], [duration(120), '2 minutes'], [duration(150), '150 s'],
  ];
  for (const [got, want] of cases) assert.equal(got, want);
});

// An MPEG frame's header, 32 bytes of side information, then the tag: flags, then frames and
// bytes as the flags say; tail bytes after.
function mp3({ tag = 'Xing', flags = 3, frames = 9000, bytes = 4457462, id3 = null, footer = false, cut = null } = {}) {
  const parts = [];
  if (id3 !== null) {
    const head = Buffer.from([0x49, 0x44, 0x33, 4, 0, footer ? 0x10 : 0,
      (id3 >> 21) & 127, (id3 >> 14) & 127, (id3 >> 7) & 127, id3 & 127]);
    parts.push(head, Buffer.alloc(id3 + (footer ? 10 : 0)));
  }
  const fields = [flags];
  if (flags & 1) fields.push(frames);
  if (flags & 2) fields.push(bytes);
  const body = Buffer.alloc(4 * fields.length);
  fields.forEach((value, k) => body.writeUInt32BE(value, 4 * k));
  parts.push(Buffer.from([0xff, 0xfb, 0x90, 0x44]), Buffer.alloc(32), Buffer.from(tag, 'latin1'), body, Buffer.alloc(400));
  const whole = Buffer.concat(parts);
  // As the page has it: a view into a larger buffer.
  const pool = new Uint8Array(whole.length + 7);
  pool.set(whole, 7);
  const view = pool.subarray(7);
  return cut === null ? view : view.subarray(0, cut);
}

test('the length an MP3 encoder announces in its first frame, after any ID3 tag, or none', () => {
  const cases = [
    ['Xing with frames and bytes', mp3(), { start: 0, length: 4457462 }],
    ['Xing with bytes only', mp3({ flags: 2, bytes: 1234 }), { start: 0, length: 1234 }],
    ['an Info tag', mp3({ tag: 'Info', flags: 15 }), { start: 0, length: 4457462 }],
    ['frames only: no length', mp3({ flags: 1 }), null],
    ['no tag', mp3({ tag: 'LAME' }), null],
    ['after an ID3v2 tag', mp3({ id3: 300 }), { start: 310, length: 4457462 }],
    ['after a larger ID3v2 tag', mp3({ id3: 20000 }), { start: 20010, length: 4457462 }],
    ['... with a footer', mp3({ id3: 20000, footer: true }), { start: 20020, length: 4457462 }],
    ['cut inside the tag', mp3({ cut: 4 + 32 + 10 }), null],
    ['cut inside the ID3 tag', mp3({ id3: 300, cut: 200 }), null],
    ['nothing', new Uint8Array(0), null],
  ];
  for (const [what, bytes, want] of cases) assert.deepEqual(announcedLength(bytes), want, what);
});

test('a line of the engine names the data file it could not use, with what is then missing', () => {
  const without = (name) => ({ 'base.tga': 'the band behind the text stays black', '26.sv': 'its scene shows only its background' })[name] ?? null;
  const cases = [
    ['brinkhoef: cannot use data/base.tga: not a TGA image',
      { key: 'base.tga', text: 'cannot use data/base.tga: not a TGA image; the band behind the text stays black' }],
    ['brinkhoef: a mesh (data/26.sv) has no faces',
      { key: '26.sv', text: 'a mesh (data/26.sv) has no faces; its scene shows only its background' }],
    // A line that says what happens instead keeps its own words.
    ['brinkhoef: cannot use data/base.tga: cut short; the band is left black',
      { key: 'base.tga', text: 'cannot use data/base.tga: cut short; the band is left black' }],
    ['brinkhoef: cannot use data/base.tga: a grey band instead',
      { key: 'base.tga', text: 'cannot use data/base.tga: a grey band instead' }],
    // A file without a consequence, and a line about no file: the line is its own key.
    ['brinkhoef: cannot use data/other.bin: gone', { key: 'other.bin', text: 'cannot use data/other.bin: gone' }],
    ['brinkhoef: the audio stopped', { key: 'the audio stopped', text: 'the audio stopped' }],
    // Not a line about something missing.
    ['timedemo: 250 frames in 1.2 s', null],
    ['a brinkhoef: line', null],
  ];
  for (const [line, want] of cases) assert.deepEqual(noticeOfLine(line, without), want, line);
});

test('the card counts what has arrived, music apart, the whole once every length is known', () => {
  const file = (kind, received, total, status = 'loading') => ({ kind, received, total, status });
  const engine = [file('script', 71494, 71494, 'ready'), file('wasm', 20000, 131876)];
  const cases = [
    ['the engine, its lengths unknown', [file('script', 30000, null), file('wasm', 0, null)],
      { text: 'loading… the demo 30 KB', bar: null }],
    ['the engine', engine, { text: 'loading… the demo 91 of 203 KB', bar: { value: 91494, max: 203370 } }],
    ['a recording\'s data files, one length unknown', [...engine, file('data', 614418, 614418), file('data', 100, null)],
      { text: 'loading… the demo 706 KB', bar: null }],
    ['the music beside the rest', [...engine, file('data', 614418, 614418), file('music', 300000, 4457462)],
      { text: 'loading… music 0.3 of 4.5 MB · the rest 706 of 818 KB', bar: { value: 1005912, max: 5275250 } }],
    ['the music decoding', [...engine, file('music', 4457462, 4457462, 'decoding')],
      { text: 'loading… music 4.5 of 4.5 MB · the rest 91 of 203 KB · decoding the music…', bar: { value: 4548956, max: 4660832 } }],
  ];
  for (const [what, files, want] of cases) assert.deepEqual(progressOf(files), want, what);
});

test('a web page in a file\'s place is known by its type or, under another type, by how it begins', () => {
  const bytes = (text) => new TextEncoder().encode(text);
  const page = bytes('<!DOCTYPE html>\n<html><body>Not found</body></html>');
  const cases = [
    ['text/html; charset=utf-8', bytes('{}'), true],
    ['TEXT/HTML', new Uint8Array(0), true],
    [null, page, true],
    ['application/wasm', page, true],
    ['text/javascript', bytes('\uFEFF \r\n\t<HTML lang="en">'), true],
    ['text/javascript', bytes('export default function createBrinkhoef() {}'), false],
    ['text/javascript', bytes('// <html> in a comment\n'), false],
    ['application/wasm', new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]), false],
    ['text/htmlx', bytes('GIF89a'), false],
    [null, new Uint8Array(0), false],
  ];
  for (const [type, body, want] of cases) assert.equal(isWebPage(type, body), want, `${type}: ${new TextDecoder().decode(body).slice(0, 20)}`);
});
