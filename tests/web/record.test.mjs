// The page's record mode against the program's --record over a whole cycle of the timeline
// (eight pages, three scenes: 24 switches, 331.4 s, at 10 frames a second after the 71 black
// frames): every frame's pixels must be the same. Frames are compared by hash; the first
// differing one is fetched again to say where it differs.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { recordInPage } from './frames.mjs';
import { nativeBuild, openBrowser, run, serve, site } from './support.mjs';

const frames = 3400;
const fps = 10;
const bigOutput = { maxBuffer: 1 << 28 };

async function nativeFrames(directory) {
  await run(join(nativeBuild, 'brinkhoef'), ['--record', directory, '--frames', String(frames), '--fps', String(fps)],
    { cwd: nativeBuild, ...bigOutput });
  const { stdout } = await run(join(nativeBuild, 'tests', 'frame_hashes'), [directory], bigOutput);
  return stdout.trim().split('\n').map((line) => line.split(' ')[1]);
}

// Where frame index of the page differs from the native one: the first pixel and its values.
async function describeDifference(browser, url, directory, index) {
  const { recorded } = await recordInPage(browser, `${url}/index.html?record&frames=${index + 1}&fps=${fps}`, (i, rgba) => {
    if (i !== index) return;
    let text = '';
    for (let k = 0; k < rgba.length; k += 0x8000) text += String.fromCharCode(...rgba.subarray(k, k + 0x8000));
    window.recorded = btoa(text);
  });
  const pageBytes = Buffer.from(recorded, 'base64');
  const file = join(directory, `frame-${String(index).padStart(6, '0')}.png`);
  const { stdout } = await run(join(nativeBuild, 'tests', 'frame_hashes'), ['--rgb', file],
    { encoding: 'buffer', ...bigOutput });
  let differing = 0;
  let first = null;
  for (let p = 0; p < 640 * 480; ++p) {
    const ours = [pageBytes[4 * p], pageBytes[4 * p + 1], pageBytes[4 * p + 2]];
    const theirs = [stdout[3 * p], stdout[3 * p + 1], stdout[3 * p + 2]];
    if (ours.some((v, c) => v !== theirs[c])) {
      differing += 1;
      first ??= `pixel (${p % 640}, ${Math.floor(p / 640)}): page RGB ${ours}, native RGB ${theirs}`;
    }
  }
  return `frame ${index} differs in ${differing} pixels, first at ${first}`;
}

test('the page records the frames of --record, byte for byte, over a whole cycle', async () => {
  const directory = mkdtempSync(join(tmpdir(), 'brinkhoef-record-'));
  const server = await serve(site);
  const browser = await openBrowser();
  try {
    const native = await nativeFrames(directory);
    assert.equal(native.length, frames, 'frames written by --record');
    const { exitCode, recorded } = await recordInPage(browser, `${server.url}/index.html?record&frames=${frames}&fps=${fps}`, (i, rgba, frameHash) => {
      window.recorded[i] = frameHash(rgba);
    });
    assert.equal(exitCode, 0, 'the exit code of the page\'s recording');
    assert.equal(recorded.length, frames, 'frames recorded by the page');
    const differing = recorded.filter((hash, i) => hash !== native[i]).length;
    const first = recorded.findIndex((hash, i) => hash !== native[i]);
    if (first >= 0) {
      assert.fail(`${differing} of ${frames} frames differ; ` +
        await describeDifference(browser, server.url, directory, first));
    }
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
    await server.close();
    rmSync(directory, { recursive: true, force: true });
  }
});
