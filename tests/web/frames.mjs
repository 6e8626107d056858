import { waitInPage } from './support.mjs';

// The hash of a frame's pixels that tests/e2e/frame_hashes.cpp computes of a --record PNG:
// the words R | G << 8 | B << 16 in order, through two 32-bit hashes. Runs in the page, on the
// canvas's bytes R, G, B, A.
export function frameHash(rgba) {
  const words = new Uint32Array(rgba.buffer, rgba.byteOffset, rgba.length >> 2);
  let a = 0x811c9dc5;
  let b = 0x3c6ef372;
  for (let i = 0; i < words.length; ++i) {
    const w = words[i] & 0xffffff;
    a = Math.imul(a ^ w, 0x01000193);
    b = Math.imul(b ^ w, 0x85ebca6b);
    b ^= b >>> 15;
  }
  return (a >>> 0).toString(16).padStart(8, '0') + (b >>> 0).toString(16).padStart(8, '0');
}

// Records in a fresh page at address (a ?record one) until the recording ends; keep(index,
// rgba, frameHash) runs in the page on each frame, and what it leaves in window.recorded (an
// array to begin with) comes back with the exit code.
export async function recordInPage(browser, address, keep) {
  const page = await browser.newPage();
  await page.addInitScript(`{
    const frameHash = ${frameHash.toString()};
    const keep = ${keep.toString()};
    window.recorded = [];
    window.brinkhoefFrame = (index, rgba) => keep(index, rgba, frameHash);
  }`);
  await page.goto(address);
  await waitInPage(page, `the recording of ${address} to end`, () => window.brinkhoef.phase === 'ended', 900);
  const result = await page.evaluate(() => ({ exitCode: window.brinkhoef.exitCode, recorded: window.recorded }));
  await page.close();
  return result;
}
