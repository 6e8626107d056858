// What a visitor sees when the server fails the page: a file missing, cut short, of other
// bytes, slow or stalled. Each failure is one sentence on the page naming the file and the
// cause; the page never goes black while it loads, and offers to try again.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { openBrowser, serve, site, waitInPage } from './support.mjs';

const fileOf = (path) => readFileSync(join(site, path));

// Bytes that are no file of any kind, the same every run.
function noise(length) {
  const bytes = Buffer.alloc(length);
  let seed = 12345;
  for (let i = 0; i < length; ++i) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    bytes[i] = seed >>> 24;
  }
  return bytes;
}

// The glyph table with its first-code field (after magic, version, height and the face's name)
// set to 65535.
function glyphsFromCode65535() {
  const bytes = Buffer.from(fileOf('data/glyphs.bin'));
  const at = 4 + 2 + 2 + 1 + bytes[8];
  bytes.writeUInt16LE(65535, at);
  return bytes;
}

const half = (path) => ({ cutTo: Math.floor(fileOf(path).length / 2) });

// A server's page of its own, as an error page or an index for every address comes.
const webPage = Buffer.from('<!DOCTYPE html>\n<html><head><title>Not here</title></head><body><h1>Sorry</h1>' +
  '<p>This page has moved or never was. Go back to the home page and look for it there.</p>' +
  '<p>Our team has been told of it.</p></body></html>\n');

// A page of the site served with overrides (path -> answer, as serve takes them), with the
// page's limits set before it runs. Whatever a screen reader would hear as it comes (a live
// region) is noted as the document is read, before the page has anything to say.
async function openPage(browser, server, { limits } = {}) {
  const page = await browser.newPage();
  if (limits) await page.addInitScript((value) => { window.brinkhoefLimits = value; }, limits);
  await page.addInitScript(() => document.addEventListener('DOMContentLoaded', () => {
    window.liveRegions = [...document.querySelectorAll('[aria-live], [role=status], [role=alert], [role=log]')]
      .filter((element) => element.getAttribute('aria-live') !== 'off' && element.checkVisibility());
  }));
  await page.goto(`${server.url}/index.html`);
  return page;
}

const notices = (page) => page.evaluate(() => window.brinkhoef.notices);
// The sentences on the page that are not in a live region there from the start.
const unannounced = (page) => page.evaluate(() => [...document.querySelectorAll('#notice-list li')]
  .filter((item) => !window.liveRegions.some((region) => region.contains(item))).map((item) => item.textContent));
// A click on the card's title, where a visitor would click.
const clickTheCard = (page) => page.click('#start h1');

test('a page that cannot start says why and offers to try again, fetches no music, and a click starts nothing', async () => {
  const cases = [
    { path: '/brinkhoef.wasm', answer: { status: 404 }, says: /^brinkhoef\.wasm: the server answered 404$/ },
    { path: '/brinkhoef.wasm', answer: half('brinkhoef.wasm'), says: /^brinkhoef\.wasm is damaged or cut short \(\d+ KB arrived\): the demo cannot start$/ },
    { path: '/brinkhoef.wasm', answer: noise(90000), says: /^brinkhoef\.wasm is damaged or cut short \(90 KB arrived\): the demo cannot start$/ },
    { path: '/brinkhoef.js', answer: { status: 404 }, says: /^brinkhoef\.js: the server answered 404$/ },
    { path: '/brinkhoef.js', answer: half('brinkhoef.js'), says: /^brinkhoef\.js is damaged or cut short \(\d+ KB arrived\): the demo cannot start$/ },
    // A server's own page in the file's place: by its type, or by its bytes under the file's.
    { path: '/brinkhoef.js', answer: { body: webPage, type: 'text/html' }, says: /^brinkhoef\.js: the server answered with a web page \(\d+ bytes\) instead of the file$/ },
    { path: '/brinkhoef.wasm', answer: { body: webPage }, says: /^brinkhoef\.wasm: the server answered with a web page \(\d+ bytes\) instead of the file$/ },
  ];
  let broken = null;  // the case being served
  const asked = [];
  const server = await serve(site, (path) => {
    asked.push(path);
    return broken && path === broken.path ? broken.answer : null;
  });
  const browser = await openBrowser({ autoplay: true });
  try {
    for (const c of cases) {
      const what = `${c.path} ${JSON.stringify(c.answer.status ?? c.answer.cutTo ?? c.answer.type ?? (c.answer.body === webPage ? 'a web page' : 'noise'))}`;
      broken = c;
      asked.length = 0;
      const page = await openPage(browser, server);
      await waitInPage(page, `the page to give up (${what})`, () => window.brinkhoef.phase === 'failed', 30);
      assert.equal(await page.textContent('#prompt'), 'The demo cannot start here.', what);
      const said = await notices(page);
      assert.equal(said.length, 1, `${what}: ${said.join(' | ')}`);
      assert.match(said[0], c.says, what);
      assert.deepEqual(await unannounced(page), [], `${what}: sentences outside a live region`);
      assert.ok(await page.isVisible('#notices'), what);
      assert.ok(await page.isVisible('#retry'), what);
      assert.doesNotMatch(await page.innerText('body'), /click|press|ASSERTIONS|Aborted|Mute|Full screen|scripts did not run/, what);
      assert.deepEqual(asked.filter((path) => path.startsWith('/data/')), [], `${what}: data fetched`);

      await page.mouse.click(20, 300);
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => window.brinkhoef.starts), 0, `${what}: a start`);

      // The server mends; trying again loads what was missing, and the demo starts.
      broken = null;
      await page.click('#retry');
      await waitInPage(page, `the page to load once mended (${what})`, () => window.brinkhoef.phase === 'ready', 30);
      assert.deepEqual(await notices(page), [], what);
      await clickTheCard(page);
      await waitInPage(page, `frames after trying again (${what})`, () => window.brinkhoef.presents > 10, 30);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
});

test('a page opened as a file, without a server, says it cannot fetch its files', async () => {
  const browser = await openBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(`file://${join(site, 'index.html')}`);
    await waitInPage(page, 'the page to give up', () => window.brinkhoef.phase === 'failed', 10);
    assert.deepEqual(await notices(page), ['Opened as a file, the page cannot fetch its files: serve its folder with a web server.']);
    assert.equal(await page.textContent('#prompt'), 'The demo cannot start here.');
  } finally {
    await browser.close();
  }
});

test('a site whose policy forbids the page\'s code: the policy named, no "Try again", nothing more fetched', async () => {
  const cases = [
    {
      // The modules run; compiling the engine's code is what the policy forbids.
      policy: "script-src 'self'",
      says: [/^brinkhoef\.wasm: this site's Content-Security-Policy forbids compiling it \(script-src without 'wasm-unsafe-eval'\)$/],
    },
    {
      policy: "default-src 'self'; connect-src 'none'",
      says: [/^brinkhoef\.js: this site's Content-Security-Policy forbids fetching it \(connect-src\)$/,
        /^brinkhoef\.wasm: this site's Content-Security-Policy forbids fetching it \(connect-src\)$/],
    },
    {
      // None of the page's scripts runs: the document says it itself.
      policy: "script-src 'none'", says: null,
    },
  ];
  const asked = [];
  const browser = await openBrowser({ autoplay: true });
  try {
    for (const c of cases) {
      asked.length = 0;
      const strict = await serve(site, (path) => {
        asked.push(path);
        return null;
      }, { 'Content-Security-Policy': c.policy });
      const page = await browser.newPage();
      await page.goto(`${strict.url}/index.html`);
      if (c.says) {
        await waitInPage(page, `the page to give up (${c.policy})`, () => window.brinkhoef.phase === 'failed', 30);
        assert.equal(await page.textContent('#prompt'), 'The demo cannot start here.', c.policy);
        // The engine's two files are fetched side by side: their sentences come in either order.
        const said = (await notices(page)).sort();
        assert.equal(said.length, c.says.length, `${c.policy}: ${said.join(' | ')}`);
        c.says.forEach((sentence, k) => assert.match(said[k], sentence, c.policy));
      } else {
        await page.waitForSelector('#no-scripts', { state: 'visible', timeout: 10000 });
        assert.match(await page.innerText('body'), /^brinkhoef\s+The page’s scripts did not run: .*otherwise this site’s Content-Security-Policy forbids them\.$/s, c.policy);
      }
      assert.equal(await page.isVisible('#retry'), false, `${c.policy}: "Try again"`);
      assert.doesNotMatch(await page.innerText('body'), /damaged|cut short|could not be reached|Try again|loading|click|press/, c.policy);
      assert.deepEqual(asked.filter((path) => path.startsWith('/data/')), [], `${c.policy}: data fetched`);
      await page.close();
      await strict.close();
    }
  } finally {
    await browser.close();
  }
});

test('an address without the folder\'s last slash, a browser without JavaScript and modules sent as plain text: each says what to do', async () => {
  // As a server that answers the folder's name with its index.html: the page's own addresses
  // then name files one folder up, which are not there.
  const folder = '/demos/brinkhoef';
  const server = await serve(site, (path) => {
    if (path === folder) return { body: fileOf('index.html'), type: 'text/html' };
    if (path === `${folder}/`) return { body: fileOf('index.html'), type: 'text/html' };
    if (path.startsWith(`${folder}/`)) return { body: fileOf(path.slice(folder.length + 1)) };
    return { status: 404 };
  });
  const browser = await openBrowser();
  const withoutScripts = await openBrowser({ scripts: false });
  try {
    const page = await browser.newPage();
    await page.goto(`${server.url}${folder}`);
    await page.waitForSelector('#no-scripts', { state: 'visible', timeout: 10000 });
    assert.match(await page.innerText('body'), /^brinkhoef\s+The page’s scripts did not run: add a slash to the end of the address if it lacks one \(…\/brinkhoef\/\); otherwise .*\.$/s);
    // With the slash, the same server serves the demo.
    await page.goto(`${server.url}${folder}/`);
    await waitInPage(page, 'the page to load with the slash', () => window.brinkhoef.phase === 'ready', 30);
    assert.equal(await page.isVisible('#no-scripts'), false);

    const off = await withoutScripts.newPage();
    await off.goto(`${server.url}${folder}/index.html`);
    assert.equal(await off.innerText('body'), 'brinkhoef\n\nThe demo runs on JavaScript: allow it for this site and reload the page.');

    // Browsers run no module that comes as another type than a script's; the classic script
    // runs all the same, and says so.
    const plain = await serve(site, (path) => (path.endsWith('.js') && path !== '/no-modules.js' ? { type: 'text/plain' } : null));
    try {
      await page.goto(`${plain.url}/index.html`);
      await waitInPage(page, 'the page to give up on its modules', () => window.brinkhoef?.phase === 'failed', 10);
      assert.deepEqual(await page.evaluate(() => window.brinkhoef.notices),
        ["The page's modules did not run: reload it; if this stays, the server lacks some of the page's files or does not send them as text/javascript."]);
      assert.equal(await page.textContent('#prompt'), 'The demo cannot start here.');
      assert.doesNotMatch(await page.innerText('body'), /loading|click|scripts did not run/);
    } finally {
      await plain.close();
    }
  } finally {
    await browser.close();
    await withoutScripts.close();
    await server.close();
  }
});

test('music missing, undecodable or cut short: one sentence on the card, and beside the program\'s box', async () => {
  const music = fileOf('data/music.mp3');
  const cases = [
    {
      what: 'a 404', answer: { status: 404 },
      says: /^music\.mp3: the server answered 404; the demo cannot play without it$/,
      beside: 'music.mp3: the server answered 404',
    },
    {
      what: 'random bytes', answer: noise(100000),
      says: /^music\.mp3: the browser cannot decode it as music \(100 KB that are no MP3 it knows\); the demo cannot play without it$/,
      beside: 'music.mp3: the browser cannot decode it as music (100 KB that are no MP3 it knows)',
    },
    {
      // The encoder's header gives the whole length; the music plays as far as it goes.
      what: 'cut short', answer: { cutTo: 1000000 },
      says: /^music\.mp3 is cut short \(1\.0 of 4\.5 MB\): the music stops after 4[0-9] s$/,
      beside: null,
    },
  ];
  assert.equal(music.length, 4457462, 'the music these cases are worded for');
  let answer = null;
  const server = await serve(site, (path) => (path === '/data/music.mp3' ? answer : null));
  const browser = await openBrowser({ autoplay: true });
  try {
    for (const c of cases) {
      answer = c.answer;
      const page = await openPage(browser, server);
      await waitInPage(page, `the page to load (${c.what})`, () => window.brinkhoef.phase === 'ready', 30);
      const said = await notices(page);
      assert.equal(said.length, 1, `${c.what}: ${said.join(' | ')}`);
      assert.match(said[0], c.says, c.what);
      assert.ok(await page.isVisible('#notices'), c.what);
      assert.ok(await page.isVisible('#retry'), c.what);

      await clickTheCard(page);
      if (c.beside) {
        await waitInPage(page, `the program's box (${c.what})`, () => window.brinkhoef.phase === 'message', 30);
        assert.equal(await page.textContent('#message-caption'), 'BASS Error', c.what);
        assert.equal(await page.textContent('#message-text'), "Can't play the file\n", c.what);
        assert.equal(await page.textContent('#message-why'), c.beside, c.what);
        assert.ok(await page.isVisible('#message-why'), c.what);
      } else {
        await waitInPage(page, `the demo to play (${c.what})`, () => window.brinkhoef.presents > 75, 30);
        assert.equal(await page.evaluate(() => window.brinkhoef.audioState()), 'running', c.what);
        assert.match((await notices(page))[0], c.says, `${c.what}, while the demo plays`);
      }
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
});

test('a data file the demo cannot use: one sentence naming it and what is missing, while the demo plays; "Try again" once it has ended', async () => {
  const cases = [
    { path: '/data/glyphs.bin', answer: { cutTo: 1000 }, says: /^font: data\/glyphs\.bin: the glyph table is cut short; the pages are shown without text$/ },
    { path: '/data/glyphs.bin', answer: glyphsFromCode65535(), says: /^font: data\/glyphs\.bin: the glyph table holds codes 65535 to 65629, where 32 to 126 are needed; the pages are shown without text$/ },
    { path: '/data/base.tga', answer: noise(614418), says: /^cannot use data\/base\.tga: .+; the band behind the text stays black$/ },
    { path: '/data/base.tga', answer: { status: 404 }, says: /^base\.tga: the server answered 404; the band behind the text stays black$/, mend: true },
    { path: '/data/glyphs.bin', answer: { body: webPage, type: 'text/html' }, says: /^glyphs\.bin: the server answered with a web page \(\d+ bytes\) instead of the file; the pages are shown without text$/ },
    { path: '/data/texture.tga', answer: half('data/texture.tga'), says: /^cannot use data\/texture\.tga: .+; the warped texture is left out$/ },
    { path: '/data/26.sv', answer: half('data/26.sv'), says: /^cannot use data\/26\.sv: .+; its scene shows only its background$/ },
    { path: '/data/feto2.sv', answer: noise(8068), says: /^cannot use data\/feto2\.sv: .+; its scene shows only its background$/ },
  ];
  let broken = null;
  const server = await serve(site, (path) => (broken && path === broken.path ? broken.answer : null));
  const browser = await openBrowser({ autoplay: true });
  try {
    for (const c of cases) {
      const what = `${c.path} ${JSON.stringify(c.answer.status ?? c.answer.cutTo ?? 'other bytes')}`;
      broken = c;
      const page = await openPage(browser, server);
      await waitInPage(page, `the page to load (${what})`, () => window.brinkhoef.phase === 'ready', 30);
      await clickTheCard(page);
      await waitInPage(page, `the demo to run past its warm-up (${what})`, () => window.brinkhoef.presents > 75, 30);
      const said = await notices(page);
      assert.equal(said.length, 1, `${what}: ${said.join(' | ')}`);
      assert.match(said[0], c.says, what);
      assert.ok(await page.isVisible('#notices'), what);
      // Fetching again cannot change what plays.
      assert.equal(await page.isVisible('#retry'), false, `${what}: "Try again" while the demo plays`);
      if (c.mend) {
        await page.keyboard.press('Escape');
        await waitInPage(page, `the end screen (${what})`, () => window.brinkhoef.phase === 'ended', 10);
        assert.ok(await page.isVisible('#retry'), `${what}: "Try again" on the end screen`);
        broken = null;
        await page.click('#retry');
        await waitInPage(page, `the page to load once mended (${what})`,
          () => window.brinkhoef.phase === 'ready' && window.brinkhoef.notices.length === 0, 30);
        assert.equal(await page.isVisible('#retry'), false, `${what}: "Try again" once mended`);
      }
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
});

test('slow and stalled: the card shows what has arrived; a stall or the time limit ends in a sentence, and trying again loads it', async () => {
  // The data files are fetched once the engine has read the address: the card counts the
  // engine's bytes first, then the music's beside the rest.
  const counting = {
    music: /loading… music [0-9.]+ of 4\.5 MB · the rest [0-9.]+ of [0-9.]+ MB/,
    engine: /loading… the demo [0-9.]+ of [0-9.]+ KB/,
  };
  const cases = [
    {
      what: 'the music stalled', path: '/data/music.mp3', answer: { stallAfter: 300000 },
      limits: { stallSeconds: 2, loadSeconds: 60 }, phase: 'ready', counts: counting.music,
      says: /^music\.mp3 stopped arriving: nothing came for 2 s, after 0\.3 of 4\.5 MB; the demo cannot play without it$/,
    },
    {
      what: 'the module stalled', path: '/brinkhoef.wasm', answer: { stallAfter: 20000 },
      limits: { stallSeconds: 2, loadSeconds: 60 }, phase: 'failed', counts: counting.engine,
      says: /^brinkhoef\.wasm stopped arriving: nothing came for 2 s, after 20 of \d+ KB$/,
    },
    {
      what: 'the music too slow', path: '/data/music.mp3', answer: { bytesPerSecond: 400000 },
      limits: { stallSeconds: 20, loadSeconds: 4 }, phase: 'ready', counts: counting.music,
      says: /^music\.mp3 came too slowly: [0-9.]+ of 4\.5 MB arrived in 4 s; the demo cannot play without it$/,
    },
  ];
  let broken = null;
  const server = await serve(site, (path) => (broken && path === broken.path ? broken.answer : null));
  const browser = await openBrowser({ autoplay: true });
  try {
    for (const c of cases) {
      broken = c;
      const page = await openPage(browser, server, { limits: c.limits });
      // While it waits, the card is up and counts what has arrived.
      await waitInPage(page, `the card to count the bytes that arrived (${c.what})`,
        (counts) => new RegExp(counts).test(document.getElementById('progress').textContent), 10, c.counts.source);
      assert.ok(await page.isVisible('#start'), c.what);
      assert.ok(await page.isVisible('#progress'), c.what);
      await waitInPage(page, `the load to give up (${c.what})`, (phase) => window.brinkhoef.phase === phase, 30, c.phase);
      const said = await notices(page);
      assert.equal(said.length, 1, `${c.what}: ${said.join(' | ')}`);
      assert.match(said[0], c.says, c.what);
      assert.ok(await page.isVisible('#retry'), c.what);
      assert.ok(await page.isVisible('#start'), c.what);

      broken = null;
      await page.click('#retry');
      await waitInPage(page, `the page to load on trying again (${c.what})`,
        () => window.brinkhoef.phase === 'ready' && window.brinkhoef.notices.length === 0, 30);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
});

test('a click while the page loads keeps the card up, and the demo starts with its music once everything has arrived', async () => {
  // About three seconds of music at this rate.
  const server = await serve(site, (path) => (path === '/data/music.mp3' ? { bytesPerSecond: 1500000 } : null));
  const browser = await openBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(`${server.url}/index.html`);
    assert.equal(await page.evaluate(() => window.brinkhoef.phase), 'loading');
    await clickTheCard(page);
    assert.equal(await page.evaluate(() => window.brinkhoef.phase), 'loading', 'still loading after the click');
    assert.ok(await page.isVisible('#start'), 'the card after a click while loading');
    assert.equal(await page.textContent('#prompt'), 'starting as soon as everything has arrived');
    assert.equal(await page.isVisible('#screen'), false);
    await waitInPage(page, 'the card to count the music', () => /music [0-9.]+ of 4\.5 MB/.test(document.getElementById('progress').textContent), 10);

    await waitInPage(page, 'the demo past its warm-up', () => window.brinkhoef.presents > 75, 60);
    assert.equal(await page.isVisible('#start'), false);
    assert.equal(await page.evaluate(() => window.brinkhoef.audioState()), 'running', 'the music, started by the early click');
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
    await server.close();
  }
});
