// The address's modes in the page: the engine reads the address with the program's own options
// (core/options.cpp; the sentences of every refusal are tested beside the command line's), the
// page shows its sentence and runs nothing; ?timedemo runs in slices, so that the tab answers
// while it runs, with figures printed as the program prints them.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { nativeBuild, openBrowser, run, serve, site, waitInPage } from './support.mjs';

let server;
before(async () => {
  server = await serve(site);
});
after(() => server.close());

test('an address the engine refuses: its sentence on the card, no data fetched and nothing run', async () => {
  const cases = [
    ['timedemo=0', 'The address gives timedemo=0, where timedemo needs a whole number from 1 to 100000000.'],
    ['record&frames=10&fps=1001', 'The address gives fps=1001, where fps needs a whole number from 1 to 1000.'],
    ['start=-1', 'The address gives start=-1, where start needs a moment of the music from 0 to 24 hours, in seconds (83.5) or M:SS (1:23.5).'],
    ['record', 'The address gives record without frames; record needs frames=N, a whole number from 1 to 100000000.'],
    ['scale=smooth&utm_source=mail', 'The address gives scale=smooth, where scale needs sharp, integer or nearest.'],
  ];
  const asked = [];
  const watched = await serve(site, (path) => {
    asked.push(path);
    return null;
  });
  const browser = await openBrowser();
  try {
    const page = await browser.newPage();
    for (const [query, sentence] of cases) {
      asked.length = 0;
      await page.goto(`${watched.url}/index.html?${query}`);
      await waitInPage(page, `the page's answer to ?${query}`, () => window.brinkhoef.phase !== 'loading', 10);
      const answer = await page.evaluate(() => ({ phase: window.brinkhoef.phase, starts: window.brinkhoef.starts }));
      assert.deepEqual(answer, { phase: 'refused', starts: 0 }, `?${query}`);
      assert.equal(await page.textContent('#prompt'), sentence, `?${query}`);
      assert.ok(await page.isVisible('#prompt'), `?${query}`);
      assert.equal(await page.isVisible('#screen'), false, `?${query}`);
      assert.deepEqual(asked.filter((path) => path.startsWith('/data/')), [], `?${query}: data fetched`);
    }
  } finally {
    await browser.close();
    await watched.close();
  }
});

test('a value the engine refuses is shown back bounded, on one line, set off as a quotation inside the page\'s sentence', async () => {
  const warning = 'YOUR COMPUTER IS INFECTED. Call 0800 000 000 at once and give this number';
  const cases = [
    [`scale=${encodeURIComponent(warning)}`, 'scale=', 'YOUR COMPUTER IS INF…', ', where scale needs sharp, integer or nearest.'],
    [`timedemo=${'7'.repeat(5000)}`, 'timedemo=', `${'7'.repeat(20)}…`, ', where timedemo needs a whole number from 1 to 100000000.'],
    [`fps=${encodeURIComponent('word '.repeat(1500))}&timedemo=5`, 'fps=', 'word word word word …', ', where fps needs a whole number from 1 to 1000.'],
    // A line break, and a mark that would turn the rest of the sentence around.
    ['scale=sharp%0Abut%E2%80%AEsay', 'scale=', 'sharp\uFFFDbut\uFFFDsay', ', where scale needs sharp, integer or nearest.'],
  ];
  const browser = await openBrowser({ window: { width: 320, height: 256 } });
  try {
    const page = await browser.newPage();
    for (const [query, name, value, after] of cases) {
      await page.goto(`${server.url}/index.html?${query}`);
      await waitInPage(page, `the page's answer to ?${query.slice(0, 40)}`, () => window.brinkhoef.phase === 'refused', 10);
      const what = query.slice(0, 40);
      assert.equal(await page.textContent('#prompt'), `The address gives ${name}${value}${after}`, what);
      const shown = await page.evaluate(() => {
        const prompt = document.getElementById('prompt');
        const quote = prompt.querySelector('q');
        const title = document.querySelector('#start h1').getBoundingClientRect();
        const style = (element) => getComputedStyle(element);
        return {
          quoted: quote && quote.textContent,
          lines: quote && quote.getClientRects().length,
          height: quote && Math.round(quote.getBoundingClientRect().height),
          lineHeight: Math.round(parseFloat(style(prompt).lineHeight)),
          within: quote && quote.getBoundingClientRect().right <= prompt.getBoundingClientRect().right + 0.5,
          apart: quote && style(quote).fontFamily !== style(prompt).fontFamily && style(quote).backgroundColor !== style(prompt).backgroundColor,
          titleShown: title.top >= 0 && title.bottom <= innerHeight,
        };
      });
      assert.equal(shown.quoted, value, what);
      assert.equal(shown.lines, 1, `${what}: the quotation's lines`);
      assert.ok(shown.height <= shown.lineHeight * 1.3, `${what}: the quotation ${shown.height} px high, a line ${shown.lineHeight}`);
      assert.ok(shown.within, `${what}: the quotation runs past the sentence`);
      assert.ok(shown.apart, `${what}: the quotation looks like the page's own words`);
      assert.ok(shown.titleShown, `${what}: the title out of sight`);
    }
  } finally {
    await browser.close();
  }
});

test('a timedemo runs in slices: the tab answers and shows how far it is; its figures print for the frames asked', async () => {
  const browser = await openBrowser();
  try {
    // The most frames the program takes: days of work, which must leave the tab answering.
    const page = await browser.newPage();
    await page.goto(`${server.url}/index.html?timedemo=100000000`);
    await waitInPage(page, 'the timedemo to begin', () => window.brinkhoef.timedemoDone > 0, 60);
    for (let i = 0; i < 3; ++i) {
      const done = await page.evaluate(() => window.brinkhoef.timedemoDone);
      await waitInPage(page, `the page to answer and show more than ${done} frames done`,
        (n) => window.brinkhoef.timedemoDone > n && document.getElementById('status').textContent === `timedemo: ${window.brinkhoef.timedemoDone} of 100000000 frames`,
        30, done);
    }
    assert.ok(await page.isVisible('#status'));
    await page.close();

    // A run to its end prints the frames asked and the demo time the program's fixed clock
    // gives; its present scales to the canvas (960x600 device pixels) in the mode asked for.
    const [passes, fps] = [250, 30];
    const { stdout } = await run(join(nativeBuild, 'brinkhoef'), ['--timedemo', String(passes), '--fps', String(fps)], { cwd: nativeBuild });
    const demoTime = /\(demo time ([0-9.]+) s\)/.exec(stdout)[1];
    const finished = await browser.newPage();
    await finished.goto(`${server.url}/index.html?timedemo=${passes}&fps=${fps}&scale=integer`);
    await waitInPage(finished, 'the timedemo to end', () => window.brinkhoef.phase === 'ended', 120);
    assert.equal(await finished.evaluate(() => window.brinkhoef.exitCode), 0);
    const printed = (await finished.textContent('#output')).split('\n');
    assert.match(printed[0], new RegExp(`^timedemo: ${passes} frames in [0-9.]+ s, [0-9.]+ frames/s \\(demo time ${demoTime} s\\)$`));
    assert.match(printed[1], /^ {2}update +[0-9.]+ ms\/frame$/);
    assert.match(printed[2], /^ {2}compose +[0-9.]+ ms\/frame$/);
    assert.match(printed[3], /^ {2}present +[0-9.]+ ms\/frame \(conversion to abgr32, with integer scaling to the canvas's 960x600\)$/);
    assert.equal(await finished.textContent('#status'), `timedemo: ${passes} of ${passes} frames`);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test('a recording takes the frames asked, at the rate asked, and ends', async () => {
  const browser = await openBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(`${server.url}/index.html?record&frames=80&fps=1000`);
    await waitInPage(page, 'the recording to end', () => window.brinkhoef.phase === 'ended', 60);
    assert.deepEqual(await page.evaluate(() => [window.brinkhoef.exitCode, window.brinkhoef.presents]), [0, 80]);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});
