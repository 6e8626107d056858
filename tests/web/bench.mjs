// The browser version's figures, in real time, each a ratio within one run or a share of a
// core (node bench.mjs [--size WxH] [--ratio R] [--parts frame,convert,start,live]):
//   - frame: a whole frame (update + compose + present) of the page's ?timedemo against the
//     program's --timedemo, both a whole cycle at 10 frames a second into abgr32; goal at most
//     2x. The page's present scales the frame to the canvas and puts what changed there: its
//     share is the scaling's cost;
//   - convert: the canvas's converter against memcpy in WebAssembly
//     (build-web/bench/bench.html); goal at most 1.25x;
//   - start: the time from the click to the first frame shown, and to the first picture after
//     the warm-up; goal: the first within 1 s;
//   - live: what the whole browser (every process of its profile) costs while the demo plays,
//     utime + stime over 10 s, with the frames shown a second: the browser's own enlarging,
//     compositing and drawing counted too.
// --size is the window in device pixels (default 960x600), --ratio the device pixel ratio
// (default 1): the window is size / ratio CSS pixels. BRINKHOEF_SITE names another site (an
// older build, to compare). Prints the figures with the goals; exits 1 when one is missed.
// Not a test: timings belong to a quiet machine.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { parseArgs } from 'node:util';

import { nativeBuild, openBrowser, run, serve, site, waitInPage } from './support.mjs';

const { values: options } = parseArgs({
  options: { size: { type: 'string', default: '960x600' }, ratio: { type: 'string', default: '1' },
    parts: { type: 'string', default: 'frame,convert,start,live' } },
});
const [deviceWidth, deviceHeight] = options.size.split('x').map(Number);
const ratio = Number(options.ratio);
const parts = new Set(options.parts.split(','));
if (!(deviceWidth > 0 && deviceHeight > 0 && ratio > 0)) throw new Error('--size needs WxH and --ratio a number above 0');
const windowSize = { width: Math.round(deviceWidth / ratio), height: Math.round(deviceHeight / ratio), ratio };
console.log(`window ${windowSize.width}x${windowSize.height} CSS pixels at ratio ${ratio}, site ${site}`);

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

// The CPU time, in clock ticks, of each process whose command line names the browser's profile.
const ticksPerSecond = Number((await run('getconf', ['CLK_TCK'])).stdout);
function browserTicks(profile) {
  const ticks = new Map();
  for (const pid of readdirSync('/proc').filter((name) => /^[0-9]+$/.test(name))) {
    try {
      if (!readFileSync(`/proc/${pid}/cmdline`, 'latin1').includes(profile)) continue;
      // utime and stime are the 14th and 15th fields; the 2nd, the name, may hold blanks.
      const fields = readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ');
      ticks.set(pid, Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  return ticks;
}

const server = await serve(dirname(site));
const browser = await openBrowser({ autoplay: true, window: windowSize });
const sitePath = `/${site.split('/').pop()}`;
try {
  const page = await browser.newPage();
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

  if (parts.has('frame')) {
    // The program and the page in turns, three times each, under the same load: the best of each.
    const native = [];
    const web = [];
    for (let round = 0; round < 3; ++round) {
      const { stdout } = await run(join(nativeBuild, 'brinkhoef'),
        ['--timedemo', String(passes), '--fps', String(fps), '--pixel-format', 'abgr32'], { cwd: nativeBuild });
      native.push(frameMs(stdout));
      await page.goto(`${server.url}${sitePath}/index.html?timedemo=${passes}&fps=${fps}`);
      await waitInPage(page, 'the timedemo to end', () => window.brinkhoef.phase === 'ended', 300);
      const text = await page.textContent('#output');
      // The present line says what the page's present did: into which size, in which mode.
      web.push({ ...frameMs(text), what: /present[^(\n]*(\([^)\n]*\))/.exec(text)?.[1] ?? '' });
    }
    const best = (runs) => runs.reduce((a, b) => (total(a) <= total(b) ? a : b));
    const n = best(native);
    const w = best(web);
    for (const [name, f] of [['native', n], ['wasm', w]]) {
      console.log(`${name} ms/frame: update ${f.update.toFixed(4)}, compose ${f.compose.toFixed(4)}, ` +
        `present ${f.present.toFixed(4)}, whole ${total(f).toFixed(4)}`);
    }
    console.log(`the page's present: ${w.what}`);
    report('whole frame, wasm over native', total(w) / total(n), 2);
  }

  if (parts.has('convert')) {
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
    report('abgr32 converter in wasm over memcpy, median of three loads', median(ratios), 1.25);
  }

  if (parts.has('start')) {
    const starts = [];
    for (let round = 0; round < 3; ++round) {
      await page.goto(`${server.url}${sitePath}/index.html`);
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
  }

  if (parts.has('live')) {
    // The demo playing, past its warm-up and with the buttons faded; three spans of 10 s, the median.
    await page.goto(`${server.url}${sitePath}/index.html`);
    await waitInPage(page, 'the page to load', () => window.brinkhoef.phase === 'ready', 30);
    await page.keyboard.press('Enter');
    await waitInPage(page, 'pictures after the warm-up', () => window.brinkhoef.presents > 200, 60);
    await waitInPage(page, 'the buttons to fade out', () => getComputedStyle(document.getElementById('controls')).opacity === '0', 20);
    const canvas = await page.evaluate(() => { const c = document.getElementById('screen'); return `${c.width}x${c.height}`; });
    const spans = [];
    for (let span = 0; span < 3; ++span) {
      const before = browserTicks(browser.profile);
      const presentsBefore = await page.evaluate(() => window.brinkhoef.presents);
      const t0 = performance.now();
      await new Promise((done) => setTimeout(done, 10000));
      const after = browserTicks(browser.profile);
      const presents = await page.evaluate(() => window.brinkhoef.presents) - presentsBefore;
      const seconds = (performance.now() - t0) / 1000;
      let ticks = 0;
      for (const [pid, t] of after) ticks += t - (before.get(pid) ?? 0);
      spans.push({ core: (100 * ticks) / ticksPerSecond / seconds, fps: presents / seconds, processes: after.size });
    }
    const m = spans.slice().sort((a, b) => a.core - b.core)[1];
    console.log(`live, canvas ${canvas}: ${spans.map((s) => `${s.core.toFixed(1)} %`).join(', ')} of a core ` +
      `(median ${m.core.toFixed(1)} %, ${m.fps.toFixed(1)} frames shown a second, ${m.processes} processes)`);
  }
} finally {
  await browser.close();
  await server.close();
}
process.exit(missed.length ? 1 : 0);
