// The browser version's figures, in real time, each a ratio within one run (node bench.mjs):
//   - a whole frame (update + compose + present) of the page's ?timedemo against the program's
//     --timedemo, both a whole cycle at 10 frames a second into abgr32; goal at most 2x;
//   - the canvas's converter against memcpy in WebAssembly (build-web/bench/bench.html);
//     goal at most 1.25x;
//   - the time from the click to the first frame shown, and to the first picture after the
//     warm-up; goal: the first within 1 s.
// Prints the figures with the goals; exits 1 when one is missed. Not a test: timings belong
// to a quiet machine.
import { dirname, join } from 'node:path';

import { nativeBuild, openBrowser, run, serve, site, waitInPage } from './support.mjs';

const passes = 3400;
const fps = 10;
const missed = [];

function report(what, value, goal, unit = 'x') {
  const ok = value <= goal;
  if (!ok) missed.push(what);
  console.log(`${what}: ${value.toFixed(3)}${unit} (goal at most ${goal}${unit}) ${ok ? 'met' : 'MISSED'}`);
}

// The three stages' ms a frame of a --timedemo report.
function frameMs(text) {
  const stage = (name) => Number(new RegExp(`${name}\\s+([0-9.]+) ms/frame`).exec(text)[1]);
  return { update: stage('update'), compose: stage('compose'), present: stage('present') };
}
const total = (f) => f.update + f.compose + f.present;

const server = await serve(dirname(site));
const browser = await openBrowser({ autoplay: true });
try {
  const page = await browser.newPage();

  // The program and the page in turns, three times each, under the same load: the best of each.
  const native = [];
  const web = [];
  for (let round = 0; round < 3; ++round) {
    const { stdout } = await run(join(nativeBuild, 'brinkhoef'),
      ['--timedemo', String(passes), '--fps', String(fps), '--pixel-format', 'abgr32'], { cwd: nativeBuild });
    native.push(frameMs(stdout));
    await page.goto(`${server.url}/site/index.html?timedemo=${passes}&fps=${fps}`);
    await waitInPage(page, 'the timedemo to end', () => window.brinkhoef.phase === 'ended', 300);
    web.push(frameMs(await page.textContent('#output')));
  }
  const best = (runs) => runs.reduce((a, b) => (total(a) <= total(b) ? a : b));
  const n = best(native);
  const w = best(web);
  for (const [name, f] of [['native', n], ['wasm', w]]) {
    console.log(`${name} ms/frame: update ${f.update.toFixed(4)}, compose ${f.compose.toFixed(4)}, ` +
      `present ${f.present.toFixed(4)}, whole ${total(f).toFixed(4)}`);
  }
  report('whole frame, wasm over native', total(w) / total(n), 2);

  // The converter's ratio holds steady within one page load but moves between loads (1.06 to
  // 1.28 seen here): the median of three loads.
  const ratios = [];
  for (let load = 0; load < 3; ++load) {
    await page.goto(`${server.url}/bench/bench.html`);
    await waitInPage(page, 'the converter benchmark to end', () => window.benchExit !== undefined, 300);
    const lines = await page.textContent('#output');
    console.log(lines.trim());
    ratios.push(Number(/convert\/abgr32\/ssse3 x_memcpy=([0-9.]+)/.exec(lines)[1]));
  }
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  report('abgr32 converter in wasm over memcpy, median of three loads', median(ratios), 1.25);

  const starts = [];
  for (let round = 0; round < 3; ++round) {
    await page.goto(`${server.url}/site/index.html`);
    await waitInPage(page, 'the page to load', () => window.brinkhoef.phase === 'ready', 30);
    await page.click('#start');
    await waitInPage(page, 'the first picture', () => window.brinkhoef.pictureAt !== null, 30);
    starts.push(await page.evaluate(() => ({
      first: window.brinkhoef.firstPresentAt - window.brinkhoef.startedAt,
      picture: window.brinkhoef.pictureAt - window.brinkhoef.startedAt,
    })));
  }
  report('click to the first frame shown', median(starts.map((s) => s.first)), 1000, ' ms');
  console.log(`click to the first picture after the 70 warm-up frames: ${median(starts.map((s) => s.picture)).toFixed(0)} ms`);
} finally {
  await browser.close();
  await server.close();
}
process.exit(missed.length ? 1 : 0);
