// Pictures for the browser tests: a frame written as a PNG, PNGs read back through the native
// build's frame_hashes, the program's own scaler run on a frame (tools/scale_picture), where
// two pictures first differ, and the runs of a screen's pixels against the frame pixels each
// mode makes of them.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { crc32, deflateSync } from 'node:zlib';

import { nativeBuild, run } from './support.mjs';

const bigOutput = { encoding: 'buffer', maxBuffer: 1 << 28 };

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const check = Buffer.alloc(4);
  check.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, check]);
}

// A PNG of the bytes R, G, B, A of a width x height picture, alpha left out.
export function pngOfRgba(rgba, width, height) {
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0, at = 0; y < height; ++y) {
    rows[at++] = 0;  // no filter
    for (let x = 0; x < width; ++x, at += 3) {
      const p = 4 * (y * width + x);
      rows[at] = rgba[p];
      rows[at + 1] = rgba[p + 1];
      rows[at + 2] = rgba[p + 2];
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8 bits, RGB
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

// A PNG file as { width, height, rgb }.
export async function readPng(file) {
  const head = readFileSync(file).subarray(16, 24);
  const { stdout } = await run(join(nativeBuild, 'tests', 'frame_hashes'), ['--rgb', file], bigOutput);
  return { width: head.readUInt32BE(0), height: head.readUInt32BE(4), rgb: stdout };
}

// The screen the program's scaler makes of a frame (bytes R, G, B, A) in this mode.
export async function scaledByProgram(directory, rgba, mode, width, height) {
  const frame = join(directory, 'frame.png');
  const screen = join(directory, `scaled-${mode}-${width}x${height}.png`);
  writeFileSync(frame, pngOfRgba(rgba, 640, 480));
  await run(join(nativeBuild, 'tools', 'scale_picture'), [frame, screen, mode, `${width}x${height}`]);
  return readPng(screen);
}

// Where two RGB pictures of the same size differ: how many pixels and the first, or null.
export function difference(ours, theirs, width) {
  let count = 0;
  let first = null;
  for (let p = 0; p < ours.length / 3; ++p) {
    const a = ours.subarray(3 * p, 3 * p + 3);
    const b = theirs.subarray(3 * p, 3 * p + 3);
    if (a[0] !== b[0] || a[1] !== b[1] || a[2] !== b[2]) {
      count += 1;
      first ??= `(${p % width}, ${Math.floor(p / width)}): RGB ${[...a]} where ${[...b]}`;
    }
  }
  return count ? `${count} pixels differ, the first at ${first}` : null;
}

// Where the picture goes on a screen, by the modes' definitions rather than the scaler's
// integers: the frame enlarged by one factor on both axes, the largest that fits (integer:
// the largest whole one, where one fits), its size rounded down to whole pixels, at least
// one, centred with a leftover odd pixel right or below. The product is nudged by far less
// than a pixel's 1/480th, the least part a fitting size can have, so that a size that comes
// out whole is not taken one short by floating point.
export function pictureArea(mode, screenWidth, screenHeight, frameWidth = 640, frameHeight = 480) {
  const fits = Math.min(screenWidth / frameWidth, screenHeight / frameHeight);
  const factor = mode === 'integer' && fits >= 1 ? Math.floor(fits) : fits;
  const [width, height] = [frameWidth, frameHeight].map((side) => Math.max(1, Math.floor(side * factor + 1e-9)));
  return { x: Math.floor((screenWidth - width) / 2), y: Math.floor((screenHeight - height) / 2), width, height };
}

// What each of an axis's `size` screen pixels shows of the frame's `frame` pixels, by the modes'
// definitions in floating point, as the native tests' tapOf: the frame pixel j under it
// (integer, nearest: the one under its centre), or in sharp, where it lies across the edge of
// j and j + 1, j + 0.5 (a mixed pixel, unless the share of one of them rounds to nothing in
// 256ths).
function axisOf(mode, frame, size) {
  const step = frame / size;  // a screen pixel's width in frame pixels
  const shows = [];
  for (let i = 0; i < size; ++i) {
    if (mode !== 'sharp' || size < frame) {
      shows.push(Math.floor((i + 0.5) * step));
      continue;
    }
    const j = Math.floor(i * step);
    const over = (i + 1) * step - (j + 1);  // what lies in the next frame pixel
    const weight = over > 0 ? Math.round(256 * over / step) : 0;
    shows.push(weight === 0 ? j : weight === 256 ? j + 1 : j + 0.5);
  }
  return shows;
}

// The runs of a screenshot's pixels along one axis of the picture: where the screen changes
// colour anywhere across the picture, the lengths between, and whether each change lies where
// the mode puts an edge of a frame pixel (or of a mixed one), so that the screen pixels that
// show one frame pixel are one even block. Returns { runs: { length: count }, blocks: the
// same of the mode's blocks (mixed pixels counted apart), stray: the first change within a
// block, or null }.
export function runsAlong(axis, rgb, screenWidth, area, mode) {
  const [length, across] = axis === 'x' ? [area.width, area.height] : [area.height, area.width];
  const frame = axis === 'x' ? 640 : 480;
  const pixel = (along, over) => {
    const [x, y] = axis === 'x' ? [area.x + along, area.y + over] : [area.x + over, area.y + along];
    const p = 3 * (y * screenWidth + x);
    return rgb[p] | rgb[p + 1] << 8 | rgb[p + 2] << 16;
  };
  const shows = axisOf(mode, frame, length);
  const changes = [0];
  let stray = null;
  for (let i = 1; i < length; ++i) {
    let changed = false;
    for (let k = 0; k < across && !changed; ++k) changed = pixel(i, k) !== pixel(i - 1, k);
    if (!changed) continue;
    changes.push(i);
    if (shows[i] === shows[i - 1]) stray ??= `${axis} = ${i} within the block of frame pixel ${shows[i]}`;
  }
  changes.push(length);
  const tally = (lengths) => lengths.reduce((t, n) => ({ ...t, [n]: (t[n] ?? 0) + 1 }), {});
  const blocks = [];
  for (let i = 0, start = 0; i <= length; ++i) {
    if (i === length || shows[i] !== shows[start]) {
      blocks.push(Number.isInteger(shows[start]) ? String(i - start) : 'mixed');
      start = i;
    }
  }
  return { runs: tally(changes.slice(1).map((at, k) => at - changes[k])), blocks: tally(blocks), stray };
}
