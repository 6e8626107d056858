// The page as a person meets it: the start screen, the gesture that starts the demo with its
// music, full screen, Escape and the end screen that starts it again, the browser's shortcuts
// left alone, a touch screen, muting, the keyboard's focus, small windows, a hidden tab, the
// message box of an audio start that fails, and a site whose policy forbids eval.
import assert from 'node:assert/strict';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { openBrowser, serve, site, waitInPage } from './support.mjs';

const visible = (page, selector) => page.isVisible(selector);

test('the site is a folder of at most 6 MB', () => {
  const sizeOf = (path) => (statSync(path).isDirectory()
    ? readdirSync(path).reduce((sum, name) => sum + sizeOf(join(path, name)), 0)
    : statSync(path).size);
  const bytes = sizeOf(site);
  assert.ok(bytes <= 6e6, `the site holds ${bytes} bytes`);
});

let server;
before(async () => {
  server = await serve(site);
});
after(() => server.close());

test('a real click on the start screen starts the demo with its music; Escape ends it on an end screen that starts it again', async () => {
  const browser = await openBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(`${server.url}/index.html`);
    await waitInPage(page, 'the page to load', () => window.brinkhoef.phase === 'ready', 30);
    assert.ok(await visible(page, '#start'));
    assert.match(await page.textContent('#start'), /click or press a key/);
    assert.equal(await visible(page, '#screen'), false, 'the canvas before the start');
    assert.equal(await page.evaluate(() => window.brinkhoef.audioState()), 'none');

    await page.click('#start');
    await waitInPage(page, 'the first frames after the warm-up', () => window.brinkhoef.presents > 75, 30);
    assert.ok(await visible(page, '#screen'));
    assert.equal(await visible(page, '#start'), false);
    assert.equal(await page.evaluate(() => window.brinkhoef.audioState()), 'running', 'the music after a click');

    await page.keyboard.press('Escape');
    await waitInPage(page, 'the end after Escape', () => window.brinkhoef.phase === 'ended', 10);
    assert.equal(await page.evaluate(() => window.brinkhoef.exitCode), 0);
    assert.ok(await visible(page, '#end'));
    assert.equal(await visible(page, '#screen'), false, 'the canvas after the end');
    assert.equal(await page.evaluate(() => window.brinkhoef.audioState()), 'none', 'the audio after the close handlers');

    // Any key on the end screen starts the demo afresh.
    await page.keyboard.press('Space');
    await waitInPage(page, 'frames of the second start', () => window.brinkhoef.starts === 2 && window.brinkhoef.presents > 10, 30);
    assert.equal(await page.evaluate(() => window.brinkhoef.audioState()), 'running');
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test('a click anywhere starts the demo, and the browser keeps its shortcuts, on the start screen and while the demo plays', async () => {
  const browser = await openBrowser();
  try {
    const page = await browser.newPage();
    // Whether each key reached the page's listeners untouched, seen after them.
    await page.addInitScript(() => {
      window.keys = [];
      window.addEventListener('keydown', (event) => window.keys.push(`${event.key}${event.defaultPrevented ? ' (kept)' : ''}`));
    });
    await page.goto(`${server.url}/index.html`);
    await waitInPage(page, 'the page to load', () => window.brinkhoef.phase === 'ready', 30);
    const shortcuts = ['F5', 'Control+r', 'Control+f', 'Control+Equal', 'Control+Shift+i', 'Alt+ArrowLeft', 'Meta+l', 'Tab', 'Shift+Tab', 'F12'];
    const reached = ['F5', 'Control', 'r', 'Control', 'f', 'Control', '=', 'Control', 'Shift', 'i', 'Alt', 'ArrowLeft',
      'Meta', 'l', 'Tab', 'Shift', 'Tab', 'F12'];
    for (const keys of shortcuts) await page.keyboard.press(keys);
    assert.deepEqual(await page.evaluate(() => window.keys.splice(0)), reached, 'the shortcuts as the browser gets them');
    assert.equal(await page.evaluate(() => window.brinkhoef.starts), 0, 'starts by a shortcut');
    assert.equal(await page.evaluate(() => window.brinkhoef.phase), 'ready');

    // Far from the card: the window's corner.
    await page.mouse.click(5, 595);
    await waitInPage(page, 'frames after a click in the corner', () => window.brinkhoef.presents > 10, 30);
    for (const keys of shortcuts) await page.keyboard.press(keys);
    assert.deepEqual(await page.evaluate(() => window.keys.splice(0)), reached, 'the shortcuts while the demo plays');
    assert.equal(await page.evaluate(() => window.brinkhoef.phase), 'running');

    await page.keyboard.press('Escape');
    await waitInPage(page, 'the end after Escape', () => window.brinkhoef.phase === 'ended', 10);
    await page.mouse.click(900, 580);
    await waitInPage(page, 'frames of a start by a click beside the end screen', () => window.brinkhoef.starts === 2 && window.brinkhoef.presents > 10, 30);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test('on a touch screen the page speaks of taps, a tap anywhere starts the demo, and a button takes it full screen', async () => {
  const browser = await openBrowser({ autoplay: true, touch: true });
  try {
    const page = await browser.newPage();
    await page.goto(`${server.url}/index.html`);
    await waitInPage(page, 'the page to load', () => window.brinkhoef.phase === 'ready', 30);
    const card = await page.innerText('#start');
    assert.match(card, /tap to start/);
    assert.doesNotMatch(card, /click|key|Escape|\bF\b/, 'words for a keyboard and mouse');
    assert.ok(await visible(page, '#fullscreen'), 'a full-screen button');
    assert.ok(await visible(page, '#sound'), 'a sound button');

    await page.touchscreen.tap(20, 800);
    await waitInPage(page, 'frames after a tap', () => window.brinkhoef.presents > 10, 30);
    await page.tap('#fullscreen');
    await waitInPage(page, 'full screen after a tap on its button', () => document.fullscreenElement !== null, 10);
    assert.equal(await page.evaluate(() => window.brinkhoef.phase), 'running', 'the demo after the button');
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test('under a policy that lets only the site\'s own scripts and WebAssembly run, without eval, the demo plays', async () => {
  // All the page needs, and nothing more (the icon is the empty one of the document).
  const policy = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; style-src 'self'; img-src data:";
  const strict = await serve(site, () => null, { 'Content-Security-Policy': policy });
  const browser = await openBrowser({ autoplay: true });
  try {
    const page = await browser.newPage();
    await page.goto(`${strict.url}/index.html`);
    await waitInPage(page, 'the page to load', () => window.brinkhoef.phase === 'ready', 30);
    await page.keyboard.press('Enter');
    await waitInPage(page, 'the warm-up to pass', () => window.brinkhoef.presents > 80, 30);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
    await strict.close();
  }
});

// A page of the demo started by a key, once its warm-up is over.
async function runningDemo(browser) {
  const page = await browser.newPage();
  await page.goto(`${server.url}/index.html`);
  await waitInPage(page, 'the page to load', () => window.brinkhoef.phase === 'ready', 30);
  await page.keyboard.press('Enter');
  await waitInPage(page, 'the warm-up to pass', () => window.brinkhoef.presents > 80, 30);
  return page;
}

test('F and a double click toggle full screen, where Escape only leaves full screen', async () => {
  const browser = await openBrowser({ autoplay: true });
  try {
    const page = await runningDemo(browser);

    await page.keyboard.press('f');
    await waitInPage(page, 'full screen after F', () => document.fullscreenElement !== null, 10);
    await page.keyboard.press('F');
    await waitInPage(page, 'a window after F again', () => document.fullscreenElement === null, 10);
    await page.dblclick('#screen');
    await waitInPage(page, 'full screen after a double click', () => document.fullscreenElement !== null, 10);

    // The browser keeps Escape for leaving full screen; a script cannot press its own, so
    // this is the page's side of it: an Escape that arrives while in full screen ends nothing.
    await page.evaluate(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    const shown = await page.evaluate(() => window.brinkhoef.presents);
    await waitInPage(page, 'frames after Escape in full screen', (n) => window.brinkhoef.presents > n + 10, 10, shown);
    assert.equal(await page.evaluate(() => window.brinkhoef.phase), 'running');

    await page.evaluate(() => document.exitFullscreen());
    await waitInPage(page, 'the window again', () => document.fullscreenElement === null, 10);
    await page.keyboard.press('Escape');
    await waitInPage(page, 'the end after Escape', () => window.brinkhoef.phase === 'ended', 10);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test('M and the sound button mute the music as it plays on; the buttons fade while the demo plays and come back with the pointer', async () => {
  const browser = await openBrowser({ autoplay: true });
  try {
    const page = await runningDemo(browser);
    const sound = () => page.evaluate(() => ({ volume: window.brinkhoef.volume(), audio: window.brinkhoef.audioState(), muted: window.brinkhoef.muted }));
    assert.deepEqual(await sound(), { volume: 1, audio: 'running', muted: false });
    await page.keyboard.press('m');
    assert.deepEqual(await sound(), { volume: 0, audio: 'running', muted: true }, 'after M');

    const opacity = () => getComputedStyle(document.getElementById('controls')).opacity;
    await waitInPage(page, 'the sound button to fade out while the demo plays', (o) => eval(o)() === '0', 20, `(${opacity})`);
    await page.mouse.move(400, 300);
    await page.mouse.move(420, 310);
    await waitInPage(page, 'the sound button back after the pointer moved', (o) => eval(o)() === '1', 10, `(${opacity})`);
    await page.click('#sound');
    assert.deepEqual(await sound(), { volume: 1, audio: 'running', muted: false }, 'after the button');
    assert.equal(await page.evaluate(() => window.brinkhoef.phase), 'running', 'the demo after the button');

    // Muted stays muted into the next start; the end screen has its buttons back.
    await page.keyboard.press('M');
    await waitInPage(page, 'the buttons to fade out again', (o) => eval(o)() === '0', 20, `(${opacity})`);
    await page.keyboard.press('Escape');
    await waitInPage(page, 'the end after Escape', () => window.brinkhoef.phase === 'ended', 10);
    await waitInPage(page, 'the buttons on the end screen', (o) => eval(o)() === '1', 10, `(${opacity})`);
    await page.keyboard.press('Enter');
    await waitInPage(page, 'the music of the second start', () => window.brinkhoef.starts === 2 && window.brinkhoef.volume() !== null, 30);
    assert.deepEqual(await sound(), { volume: 0, audio: 'running', muted: true }, 'the second start');
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test('from the keyboard: the focused button shows, over the playing demo too, and keeps the focus', async () => {
  const browser = await openBrowser({ autoplay: true });
  try {
    const page = await runningDemo(browser);
    const controls = () => getComputedStyle(document.getElementById('controls')).opacity;
    await waitInPage(page, 'the buttons to fade out while the demo plays', (o) => eval(o)() === '0', 20, `(${controls})`);
    await page.keyboard.press('Tab');
    const focused = () => page.evaluate(() => {
      const element = document.activeElement;
      const style = getComputedStyle(element);
      return { id: element.id, ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0 };
    });
    assert.deepEqual(await focused(), { id: 'sound', ring: true }, 'after Tab');
    await waitInPage(page, 'the buttons back with the focus', (o) => eval(o)() === '1', 10, `(${controls})`);
    // Once the pointer's time is over, they stay while the focus is there.
    await waitInPage(page, 'the pointer\'s time to be over', () => document.getElementById('stage').classList.contains('idle'), 10);
    assert.equal(await page.evaluate(controls), '1', 'the buttons once the pointer\'s time is over');

    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => window.brinkhoef.muted), true, 'after Enter on the sound button');
    assert.deepEqual(await focused(), { id: 'sound', ring: true }, 'after Enter');
    await page.keyboard.press('Tab');
    assert.deepEqual(await focused(), { id: 'fullscreen', ring: true }, 'after a second Tab');
    assert.equal(await page.evaluate(() => window.brinkhoef.phase), 'running');
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test('in a small window the title and the buttons stay apart, and what does not fit scrolls', async () => {
  const sizes = [{ width: 320, height: 256 }, { width: 240, height: 150, ratio: 2 }];  // the second: 480x300 at 200 %
  const addresses = [
    ['the start screen', '', 'ready'],
    ['a page that cannot start', '', 'failed', '/brinkhoef.wasm'],
    ['an address of 1500 words', `?scale=${encodeURIComponent('word '.repeat(1500))}`, 'refused'],
  ];
  const server404 = await serve(site, (path) => (path === '/brinkhoef.wasm' ? { status: 404 } : null));
  try {
    for (const size of sizes) {
      const browser = await openBrowser({ window: size });
      try {
        for (const [what, query, phase, missing] of addresses) {
          const where = `${what} at ${size.width}x${size.height}`;
          const page = await browser.newPage();
          await page.goto(`${(missing ? server404 : server).url}/index.html${query}`);
          await waitInPage(page, `the page to be ${phase} (${where})`, (p) => window.brinkhoef.phase === p, 30, phase);
          const layout = await page.evaluate(() => {
            const box = (element) => element.getBoundingClientRect();
            const title = box(document.querySelector('#start h1'));
            const buttons = [...document.querySelectorAll('button')].filter((b) => b.checkVisibility()).map((b) => [b.id, box(b)]);
            const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            const stage = document.getElementById('stage');
            const titleTop = title.top;
            stage.scrollTop = stage.scrollHeight;
            const last = [...document.querySelectorAll('#start > *, #notices > *')].filter((e) => e.checkVisibility()).pop();
            return {
              covering: buttons.filter(([, b]) => meets(b, title)).map(([id]) => id),
              buttons: buttons.map(([id]) => id),
              titleTop,
              lastBottom: box(last).bottom,
              height: innerHeight,
            };
          });
          assert.deepEqual(layout.covering, [], `${where}: buttons over the title`);
          assert.ok(layout.buttons.includes('sound') || phase !== 'ready', `${where}: the sound button`);
          assert.ok(layout.titleTop >= 0, `${where}: the title cut off at ${layout.titleTop}`);
          assert.ok(layout.lastBottom <= layout.height + 0.5, `${where}: the end out of reach (${layout.lastBottom} in ${layout.height})`);
          await page.close();
        }
      } finally {
        await browser.close();
      }
    }
  } finally {
    await server404.close();
  }
});

test('a hidden tab shows nothing new while the demo goes on; shown again, it draws again', async () => {
  const browser = await openBrowser({ autoplay: true });
  try {
    const page = await runningDemo(browser);

    // Headless, the tab never hides by itself: the page is told it did, as a browser tells it.
    const setHidden = (hidden) => page.evaluate((value) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const before = await page.evaluate(() => ({ ...window.brinkhoef }));
    // The loop goes on (the clock and the scenes advance), twenty passes a second at most.
    await waitInPage(page, 'passes of the loop while hidden', (n) => window.brinkhoef.passes > n + 3, 10, before.passes);
    assert.equal(await page.evaluate(() => window.brinkhoef.presents), before.presents, 'frames drawn while hidden');

    await setHidden(false);
    await waitInPage(page, 'frames once shown again', (n) => window.brinkhoef.presents > n + 10, 10, before.presents);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test('an audio start that fails shows its message box, which keeps the focus, then the end screen', async () => {
  const cases = [
    {
      what: 'an undecodable music file',
      site: 'broken',
      close: (page) => page.click('#message-ok'),
      prepare: async () => {},
      text: "Can't play the file",
      beside: 'music.mp3: the browser cannot decode it as music (17 bytes that are no MP3 it knows)',
      error: /^brinkhoef: cannot play data\/music\.mp3: /,
    },
    {
      what: 'no audio output',
      site: 'real',
      // As the OK button does.
      close: (page) => page.keyboard.press('Escape'),
      prepare: (page) => page.addInitScript(() => {
        window.AudioContext = function AudioContext() { throw new Error('no audio device'); };
      }),
      text: "Can't initialize device",
      beside: 'No sound: the browser gave the page no audio output (no audio device).',
      error: /^brinkhoef: cannot open the audio output: no audio device$/,
    },
  ];
  // The broken site is the real one with another music file.
  const broken = await serve(site, (path) => (path === '/data/music.mp3' ? Buffer.from('not an MP3 at all') : null));
  const browser = await openBrowser({ autoplay: true });
  try {
    for (const c of cases) {
      const page = await browser.newPage();
      await c.prepare(page);
      await page.goto(`${(c.site === 'broken' ? broken : server).url}/index.html`);
      await waitInPage(page, `the page to load (${c.what})`, () => window.brinkhoef.phase === 'ready', 30);
      await page.click('#start');
      await waitInPage(page, `the message box (${c.what})`, () => window.brinkhoef.phase === 'message', 30);
      assert.equal(await page.textContent('#message-caption'), 'BASS Error', c.what);
      assert.equal(await page.textContent('#message-text'), `${c.text}\n`, c.what);
      assert.equal(await page.textContent('#message-why'), c.beside, c.what);
      assert.equal(await page.evaluate(() => window.brinkhoef.exitCode), 0, c.what);
      assert.equal(await visible(page, '#end'), false, `the end screen behind the box (${c.what})`);
      assert.equal(await page.evaluate(() => window.brinkhoef.presents), 0, `frames shown (${c.what})`);
      // Nothing behind the box takes the focus.
      for (const keys of ['Tab', 'Tab', 'Shift+Tab']) {
        await page.keyboard.press(keys);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'message-ok', `${c.what}: the focus after ${keys}`);
      }

      await c.close(page);
      await waitInPage(page, `the end screen (${c.what})`, () => window.brinkhoef.phase === 'ended', 10);
      assert.ok(await visible(page, '#end'), c.what);
      assert.equal(await visible(page, '#message'), false, c.what);
      const lines = browser.errors.splice(0).filter((line) => line.startsWith('brinkhoef: '));
      assert.equal(lines.length, 1, `${c.what}: ${lines.join(' | ')}`);
      assert.match(lines[0], c.error);
      await page.close();
    }
  } finally {
    await browser.close();
    await broken.close();
  }
});
