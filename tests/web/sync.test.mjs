// Picture and music together whatever the page meets: its script held while the music plays on
// (a frozen tab, a busy machine), music held by its output, a hidden and muted tab whose timers
// come seldom, a page kept in the back/forward cache and restored. Afterwards page, scene and music agree as in a
// straight run: the demo's clock follows the music as it is heard, every switch in the gap is
// made, and a restored page goes on where it was, music and picture both.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { openBrowser, serve, site, waitInPage } from './support.mjs';

// The timeline: the first switch at 9.4 s of the demo's time, then one every 14 s; page and
// part go round 8 and 3.
const firstSwitch = 9.4;
const between = 14;
const switchesBy = (t) => (t < firstSwitch ? 0 : Math.floor((t - firstSwitch) / between) + 1);
// A switch falls on the frame after its moment, and the output tells what is heard a device
// buffer at a time: three frames are the margin, the faults are seconds.
const near = 3 / 60;

let server;
before(async () => {
  server = await serve(site, (path) => (path === '/away.html'
    ? Buffer.from('<!doctype html><title>away</title><link rel="icon" href="data:,"><p>away</p>') : null));
});
after(() => server.close());

const where = (page) => page.evaluate(() => window.brinkhoef.demo);

// The demo's report of a frame drawn after now.
async function nextWhere(page, what) {
  const passes = await page.evaluate(() => window.brinkhoef.passes);
  await waitInPage(page, `a frame ${what}`, (n) => window.brinkhoef.passes > n + 1, 30, passes);
  return where(page);
}

// How far apart picture and music are (in seconds, the picture behind the music by more than a
// straight start's offset: positive), and how far the next switch is from a straight run's.
function apart(w, offset) {
  const n = switchesBy(w.time);
  return { picture: w.music - w.time - offset, grid: w.time + w.countdown - (firstSwitch + between * n), n };
}

// picture: how far picture and music may be apart; the grid is always held to three frames.
function assertTogether(t, w, offset, what, picture = near) {
  const off = apart(w, offset);
  const { grid, n } = off;
  t.diagnostic(`${what}: music ${w.music.toFixed(3)} s, demo ${w.time.toFixed(3)} s, page ${w.page}, part ${w.part}; ` +
    `the picture ${off.picture.toFixed(3)} s off the music, the next switch ${grid.toFixed(3)} s off its place: ` +
    `${(off.picture + grid).toFixed(3)} s off the music's grid`);
  assert.ok(w.music > 0, `${what}: the music plays`);
  assert.ok(Math.abs(off.picture) < picture, `${what}: the picture ${off.picture.toFixed(3)} s off the music`);
  assert.deepEqual([w.page, w.part], [n % 8, n % 3], `${what}: page and part at demo time ${w.time}`);
  assert.ok(Math.abs(grid) < near, `${what}: the next switch ${grid.toFixed(3)} s off a straight run's`);
}

// A page of the demo, muted, started by a key; the picture's offset from the music once the
// warm-up has passed.
async function playing(browser, prepare = async () => {}) {
  const page = await browser.newPage();
  await prepare(page);
  await page.goto(`${server.url}/index.html`);
  await waitInPage(page, 'the page to load', () => window.brinkhoef.phase === 'ready', 30);
  await page.keyboard.press('Enter');
  await page.keyboard.press('m');
  await waitInPage(page, 'the warm-up to pass', () => window.brinkhoef.presents > 90, 30);
  const w = await nextWhere(page, 'after the warm-up');
  return { page, offset: w.music - w.time };
}

const holdSeconds = 16;  // past the first switch, from the warm-up's end

// The page's audio contexts, in window.contexts.
const keepContexts = (page) => page.addInitScript(() => {
  window.contexts = [];
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...options) {
      super(...options);
      window.contexts.push(this);
    }
  };
});

test('a script held while the music plays on (a frozen tab, a busy machine), and music held by its output, come back with page, scene and music together', async (t) => {
  const holds = [
    {
      what: 'the script frozen as a background tab\'s is',
      musicOn: true,
      hold: async (page) => {
        const session = await page.context().newCDPSession(page);
        await session.send('Page.setWebLifecycleState', { state: 'frozen' });
        await new Promise((resolve) => { setTimeout(resolve, holdSeconds * 1000); });
        await session.send('Page.setWebLifecycleState', { state: 'active' });
      },
    },
    {
      what: 'the script busy',
      musicOn: true,
      hold: (page) => page.evaluate((ms) => { const end = performance.now() + ms; while (performance.now() < end); }, holdSeconds * 1000),
    },
    {
      // As a system that takes the sound device away does: the picture waits with the music.
      what: 'the output suspended',
      musicOn: false,
      hold: async (page) => {
        await page.evaluate(() => window.contexts.at(-1).suspend());
        const held = await nextWhere(page, 'with the output suspended');
        await new Promise((resolve) => { setTimeout(resolve, 5000); });
        const still = await nextWhere(page, 'five seconds on');
        assert.ok(still.time - held.time < 0.1, `the picture from ${held.time} s to ${still.time} s while the music was held`);
        await page.evaluate(() => window.contexts.at(-1).resume());
      },
    },
  ];
  const browser = await openBrowser({ autoplay: true });
  try {
    for (const { what, musicOn, hold } of holds) {
      const { page, offset } = await playing(browser, keepContexts);
      const before = await where(page);
      await hold(page);
      const back = await nextWhere(page, `after ${what}`);
      if (musicOn) {
        assert.ok(back.music - before.music > holdSeconds - 1, `${what}: the music played on, from ${before.music} s to ${back.music} s`);
        assert.ok(switchesBy(back.time) > switchesBy(before.time), `${what}: a switch in the gap`);
      } else {
        assert.ok(back.music - before.music < 1, `${what}: the music held, from ${before.music} s to ${back.music} s`);
      }
      assertTogether(t, back, offset, what);
      await page.close();
    }
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test('a hidden, muted tab whose timers come once in 15 s keeps page, scene and music together, and so does it shown again', async (t) => {
  const browser = await openBrowser({ autoplay: true });
  try {
    // A browser holds a hidden tab's timers to one a minute at most: here, to one in 15 s.
    const { page, offset } = await playing(browser, (p) => p.addInitScript(() => {
      const setTimeoutNow = window.setTimeout.bind(window);
      window.setTimeout = (call, ms, ...rest) => setTimeoutNow(call, document.hidden ? Math.max(ms ?? 0, 15000) : ms, ...rest);
    }));
    // Headless, the tab never hides by itself: the page is told it did, as a browser tells it.
    const setHidden = (hidden) => page.evaluate((value) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const start = await where(page);
    await setHidden(true);
    for (let tick = 1; tick <= 2; ++tick) {
      const passes = await page.evaluate(() => window.brinkhoef.passes);
      await waitInPage(page, `hidden pass ${tick}`, (n) => window.brinkhoef.passes > n, 30, passes);
      // The clock goes an eighth of the way to the music at each reading, at once beyond a
      // tenth of a second, never more than 50 ms ahead: with readings 15 s apart, what the
      // output's clock loses meanwhile against the page's is left within that (headless
      // Chromium's stand-in output loses 50 ms at a time now and then).
      assertTogether(t, await where(page), offset, `hidden, its timer's pass ${tick}`, 0.1);
    }
    await setHidden(false);
    const shown = await nextWhere(page, 'shown again');
    assert.ok(shown.music - start.music > 25, `the music played on while hidden, from ${start.music} s to ${shown.music} s`);
    assertTogether(t, shown, offset, 'shown again', 0.1);
    // Readings a frame apart again: the picture back beside the music within a few frames.
    const presents = await page.evaluate(() => window.brinkhoef.presents);
    await waitInPage(page, 'half a second of frames', (n) => window.brinkhoef.presents > n + 30, 10, presents);
    assertTogether(t, await where(page), offset, 'shown again, half a second on');
    assert.equal(await page.evaluate(() => window.brinkhoef.volume()), 0, 'muted all along');
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test('a page restored from the back/forward cache goes on where it was, music and picture together', async (t) => {
  const browser = await openBrowser({ autoplay: true, backForwardCache: true });
  try {
    const { page, offset } = await playing(browser, (p) => p.addInitScript(() => {
      window.restored = 0;
      window.addEventListener('pageshow', (event) => { if (event.persisted) window.restored += 1; });
    }));
    // Why the browser did not keep the page, where it did not.
    const session = await page.context().newCDPSession(page);
    await session.send('Page.enable');
    const notKept = [];
    session.on('Page.backForwardCacheNotUsed', (event) => notKept.push(...event.notRestoredExplanations.map((e) => e.reason)));
    const left = await nextWhere(page, 'before leaving');
    await page.goto(`${server.url}/away.html`);
    await new Promise((resolve) => { setTimeout(resolve, 5000); });
    // A restored page fires no load.
    await page.goBack({ waitUntil: 'commit' });
    await waitInPage(page, 'the page restored from the cache', () => window.restored === 1, 30).catch((error) => {
      throw new Error(`${error.message}; the browser's reasons for not keeping it: ${notKept.join(', ') || 'none given'}`);
    });
    assert.deepEqual(await page.evaluate(() => [window.brinkhoef.starts, window.brinkhoef.phase]), [1, 'running'], 'the same run');
    const back = await nextWhere(page, 'after the restore');
    assert.ok(back.music - left.music < 1, `the music from ${left.music} s on, where it was left, not at ${back.music} s`);
    assertTogether(t, back, offset, 'away for 5 s, restored');
    // And on from there, the music running.
    const later = await nextWhere(page, 'later');
    await waitInPage(page, 'the music to go on', (m) => window.brinkhoef.demo.music > m + 1, 10, later.music);
    assertTogether(t, await where(page), offset, 'a second on');
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});
