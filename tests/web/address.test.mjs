// The address's modes: its numbers read as strictly as the program reads its options, a
// refusal in words and no run; ?timedemo run in slices, so that the tab answers while it runs,
// with figures printed as the program prints them.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { nativeBuild, openBrowser, run, serve, site, waitInPage } from './support.mjs';

let server;
before(async () => {
  server = await serve(site);
});
after(() => server.close());

const whole = (name, high) => `where ${name} needs a whole number from 1 to ${high}.`;

test('numbers that are not whole or out of range, and modes that do not go together, are refused in a sentence and nothing runs', async () => {
  const cases = [
    ['timedemo=abc', `The address gives timedemo=abc, ${whole('timedemo', 100000000)}`],
    ['timedemo=1e12', `The address gives timedemo=1e12, ${whole('timedemo', 100000000)}`],
    ['timedemo=2147483648', `The address gives timedemo=2147483648, ${whole('timedemo', 100000000)}`],
    ['timedemo=99999999999', `The address gives timedemo=99999999999, ${whole('timedemo', 100000000)}`],
    ['timedemo=0', `The address gives timedemo=0, ${whole('timedemo', 100000000)}`],
    ['timedemo=6.5', `The address gives timedemo=6.5, ${whole('timedemo', 100000000)}`],
    ['timedemo=%2B600', `The address gives timedemo=+600, ${whole('timedemo', 100000000)}`],
    ['timedemo', `The address gives timedemo without a number, ${whole('timedemo', 100000000)}`],
    ['record&frames=-1', `The address gives frames=-1, ${whole('frames', 100000000)}`],
    ['record&frames=100000001', `The address gives frames=100000001, ${whole('frames', 100000000)}`],
    ['timedemo=10&fps=0', `The address gives fps=0, ${whole('fps', 1000)}`],
    ['timedemo=10&fps=NaN', `The address gives fps=NaN, ${whole('fps', 1000)}`],
    ['record&frames=10&fps=1001', `The address gives fps=1001, ${whole('fps', 1000)}`],
    ['record', 'The address gives record without frames; record needs frames=N, a whole number from 1 to 100000000.'],
    ['record&frames=5&timedemo=5', 'The address gives both record and timedemo; only one of them can run.'],
    ['frames=5', 'The address gives frames without record; frames only applies to record.'],
    ['fps=30', 'The address gives fps without record or timedemo; fps only applies to those.'],
  ];
  const browser = await openBrowser();
  try {
    const page = await browser.newPage();
    for (const [query, sentence] of cases) {
      await page.goto(`${server.url}/index.html?${query}`);
      await waitInPage(page, `the page's answer to ?${query}`, () => window.brinkhoef.phase !== 'loading', 10);
      const answer = await page.evaluate(() => ({ phase: window.brinkhoef.phase, starts: window.brinkhoef.starts }));
      assert.deepEqual(answer, { phase: 'refused', starts: 0 }, `?${query}`);
      assert.equal(await page.textContent('#prompt'), sentence, `?${query}`);
      assert.ok(await page.isVisible('#prompt'), `?${query}`);
      assert.equal(await page.isVisible('#screen'), false, `?${query}`);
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

    // A run to its end prints the frames asked and the demo time the program's fixed clock gives.
    const [passes, fps] = [250, 30];
    const { stdout } = await run(join(nativeBuild, 'brinkhoef'), ['--timedemo', String(passes), '--fps', String(fps)], { cwd: nativeBuild });
    const demoTime = /\(demo time ([0-9.]+) s\)/.exec(stdout)[1];
    const finished = await browser.newPage();
    await finished.goto(`${server.url}/index.html?timedemo=${passes}&fps=${fps}`);
    await waitInPage(finished, 'the timedemo to end', () => window.brinkhoef.phase === 'ended', 120);
    assert.equal(await finished.evaluate(() => window.brinkhoef.exitCode), 0);
    const printed = (await finished.textContent('#output')).split('\n');
    assert.match(printed[0], new RegExp(`^timedemo: ${passes} frames in [0-9.]+ s, [0-9.]+ frames/s \\(demo time ${demoTime} s\\)$`));
    assert.match(printed[1], /^ {2}update +[0-9.]+ ms\/frame$/);
    assert.match(printed[2], /^ {2}compose +[0-9.]+ ms\/frame$/);
    assert.match(printed[3], /^ {2}present +[0-9.]+ ms\/frame \(conversion to abgr32\)$/);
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
