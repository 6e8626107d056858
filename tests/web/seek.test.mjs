// Starting at a moment in the page: ?start=T and a link's #t=T. A recording from T is the
// frames of a straight recording from frame round(T x fps) on, byte for byte; during play a
// new #t= takes picture and music there together, and one that names no moment is said on the
// page while the demo plays on.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { recordInPage } from './frames.mjs';
import { openBrowser, serve, site, waitInPage } from './support.mjs';

// The timeline: the first switch at 9.4 s of the demo's time, then one every 14 s; page and
// part go round 8 and 3. The music is 203.18 s long.
const firstSwitch = 9.4;
const between = 14;
// n, the switches a straight run has made by demo time t (away from a switch).
const switchesBy = (t) => (t < firstSwitch ? 0 : Math.floor((t - firstSwitch) / between) + 1);
const warmUp = 70 / 60;  // its black frames, at a screen's 60 a second

let server;
before(async () => {
  server = await serve(site);
});
after(() => server.close());

test('a recording from a moment is the straight recording\'s frames from there on, byte for byte', async () => {
  const fps = 10;  // the warm-up's 70 frames are 7 s
  const count = 40;
  const moments = [
    // Inside the warm-up (33.5 rounds to the even 34) and on across its end at frame 70.
    { address: 'start=3.35', first: 34 },
    // Minutes and seconds, from the link: the warp's feedback trail 7.9 s into its part (demo
    // time 143.3 s, part 1).
    { address: '#t=2:30.3', first: 1503 },
    // Past the music's end: the demo goes on silent.
    { address: 'start=205', first: 2050 },
  ];
  const browser = await openBrowser();
  try {
    const last = Math.max(...moments.map((m) => m.first)) + count;
    const straight = await recordInPage(browser, `${server.url}/index.html?record&frames=${last}&fps=${fps}`,
      (i, rgba, frameHash) => { window.recorded[i] = frameHash(rgba); });
    assert.equal(straight.recorded.length, last, 'frames of the straight recording');
    for (const { address, first } of moments) {
      const [query, fragment] = address.startsWith('#') ? ['', address] : [`&${address}`, ''];
      const from = await recordInPage(browser, `${server.url}/index.html?record&frames=${count}&fps=${fps}${query}${fragment}`,
        (i, rgba, frameHash) => { window.recorded[i] = frameHash(rgba); });
      assert.equal(from.exitCode, 0, address);
      assert.equal(from.recorded.length, count, `frames recorded from ${address}`);
      const differing = from.recorded.map((hash, i) => (hash === straight.recorded[first + i] ? null : i)).filter((i) => i !== null);
      assert.deepEqual(differing, [], `frames from ${address} unlike frames ${first} on of the straight recording`);
    }
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

// Waits for the demo's report of a frame drawn after the condition holds: { time, page, part,
// countdown, music }.
async function whereAfter(page, what, predicate, argument) {
  await waitInPage(page, what, predicate, 30, argument);
  const passes = await page.evaluate(() => window.brinkhoef.passes);
  await waitInPage(page, `a frame after ${what}`, (n) => window.brinkhoef.passes > n + 1, 10, passes);
  return page.evaluate(() => window.brinkhoef.demo);
}

// The demo at a moment of the music as a straight run has it there: its time behind the music
// by the warm-up less the output's latency (offset), its page and part those of that time, its
// next switch where a straight run's falls. Within three frames: the output tells what is heard
// a device buffer at a time, and a switch falls on the frame after its moment.
function assertAt(where, music, offset, what) {
  const near = 3 / 60;
  if (music === null) {
    assert.equal(where.music, -1, `${what}: the music past its end`);
  } else {
    assert.ok(where.music > music - 0.1 && where.music < music + 1, `${what}: the music at ${where.music} s, not just after ${music} s`);
    assert.ok(Math.abs(where.music - where.time - offset) < near,
      `${what}: the picture ${(where.music - where.time).toFixed(3)} s behind the music, where the first jump has it ${offset.toFixed(3)} s`);
  }
  const n = switchesBy(where.time);
  assert.deepEqual([where.page, where.part], [n % 8, n % 3], `${what}: page and part at demo time ${where.time}`);
  const next = firstSwitch + between * n;
  assert.ok(Math.abs(where.time + where.countdown - next) < near,
    `${what}: the next switch at demo time ${where.time + where.countdown}, where a straight run has it at ${next}`);
}

test('?start= and #t= start the demo there with its music; a new #t= during play goes there; one that is no moment is said and the demo plays on', async () => {
  const browser = await openBrowser({ autoplay: true });
  try {
    const page = await browser.newPage();
    await page.goto(`${server.url}/index.html`);
    await waitInPage(page, 'the page to load', () => window.brinkhoef.phase === 'ready', 30);
    await page.keyboard.press('Enter');
    await waitInPage(page, 'the warm-up of a straight start to pass', () => window.brinkhoef.presents > 90, 30);
    // A jump puts the picture the warm-up's 70 frames behind the music as it was handed to the
    // output, which is heard the output's latency later (under a tenth of a second): so does a
    // straight start, give or take how long its 70 frames took. Every later start keeps it.
    const jumpTo = (hash) => page.evaluate((h) => { location.hash = h; }, hash);
    await jumpTo('#t=100');
    const first = await whereAfter(page, 'the jump to #t=100', () => window.brinkhoef.demo.music > 100 && window.brinkhoef.demo.music < 100.3);
    const offset = first.music - first.time;
    assert.ok(offset > warmUp - 0.1 && offset < warmUp + 0.01, `the picture ${offset} s behind the music after a jump`);
    assertAt(first, 100, offset, 'after #t=100');

    // Jumps back and forth, and past the music.
    const jumps = [['#t=0:31.5', 31.5], ['#t=250', null], ['#t=1:37', 97]];
    for (const [fragment, music] of jumps) {
      await jumpTo(fragment);
      const where = await whereAfter(page, `the jump to ${fragment}`, (m) => window.brinkhoef.demo &&
        (m === null ? window.brinkhoef.demo.music === -1 && window.brinkhoef.demo.time > 240
          : window.brinkhoef.demo.music > m && window.brinkhoef.demo.music < m + 0.3), music);
      assertAt(where, music, offset, `after ${fragment}`);
    }
    // Into the warm-up: its black frames, the demo's time not begun, and then the demo as a
    // straight start has it.
    await jumpTo('#t=0.5');
    const warming = await whereAfter(page, 'the jump to #t=0.5', () => window.brinkhoef.demo.music > 0.5 && window.brinkhoef.demo.music < 0.8);
    assert.deepEqual([warming.time, warming.page, warming.part], [0, 0, 0], 'inside the warm-up');
    const past = await whereAfter(page, 'the warm-up after #t=0.5', (m) => window.brinkhoef.demo.music > m, offset + 0.2);
    assertAt(past, offset + 0.2, offset, 'after #t=0.5');
    assert.deepEqual(await page.evaluate(() => window.brinkhoef.notices), []);

    // A fragment that names no moment: the engine's sentence, and the demo plays on.
    await jumpTo('#t=1:2x');
    await waitInPage(page, 'the sentence for #t=1:2x', () => window.brinkhoef.notices.length === 1, 10);
    const sentence = "The link's #t= names no moment: t needs a moment of the music from 0 to 24 hours, in seconds (83.5) or M:SS (1:23.5); ";
    assert.deepEqual(await page.evaluate(() => window.brinkhoef.notices), [`${sentence}the demo plays on where it was.`]);
    const on = await page.evaluate(() => window.brinkhoef.demo.time);
    await whereAfter(page, 'the demo to play on', (t) => window.brinkhoef.demo.time > t + 0.5, on);
    assert.equal(await page.evaluate(() => window.brinkhoef.phase), 'running');
    // A good one takes the sentence away.
    await jumpTo('#t=60');
    await whereAfter(page, 'the jump to #t=60', () => Math.abs(window.brinkhoef.demo.music - 60) < 0.3);
    assert.deepEqual(await page.evaluate(() => window.brinkhoef.notices), []);

    // From the load: ?start= alone, and a link's #t=, which goes before it; one that names no
    // moment is said and the demo starts as the rest of the address says.
    const starts = [['?start=150', 150], ['?start=150#t=2:00', 120], ['?start=40#t=-3', 40]];
    for (const [address, music] of starts) {
      const fresh = await browser.newPage();
      await fresh.goto(`${server.url}/index.html${address}`);
      await waitInPage(fresh, `the page to load (${address})`, () => window.brinkhoef.phase === 'ready', 30);
      await fresh.keyboard.press('Enter');
      const where = await whereAfter(fresh, `the start of ${address}`, () => window.brinkhoef.demo && window.brinkhoef.demo.music > 0 && window.brinkhoef.presents > 30);
      assertAt(where, music, offset, address);
      const said = address.includes('#t=-') ? [`${sentence}the demo starts without it.`] : [];
      assert.deepEqual(await fresh.evaluate(() => window.brinkhoef.notices), said, address);
      await fresh.close();
    }
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});
