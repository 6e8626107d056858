// The picture on the glass: at device pixel ratios 1, 1.25 and 2, in each scaling mode, the
// canvas's backing store is the device pixels it covers, and Chromium's screenshot of the page
// is the program's own scaler's picture of the frame shown (tools/scale_picture), byte for
// byte: the browser scales nothing. So it stays after the window is resized and after the
// ratio changes. Along both axes the screen changes colour only at the edges of the blocks
// the mode makes of frame pixels; integer's are exactly k x k.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { difference, pictureArea, readPng, runsAlong, scaledByProgram } from './pictures.mjs';
import { openBrowser, serve, site, waitInPage } from './support.mjs';

let server;
let directory;
before(async () => {
  server = await serve(site);
  directory = mkdtempSync(join(tmpdir(), 'brinkhoef-glass-'));
});
after(async () => {
  await server.close();
  rmSync(directory, { recursive: true, force: true });
});

// Each: the window it starts in, the size it is resized to, then a new ratio and size. The
// device sizes: 1280x720 (1.5 times the frame), 1920x1080 (2.25), 1920x1200 (2.5); then odd
// ones, among them 2002x1482 (integer: 3); then 1280x720 again at twice the ratio (zoomed),
// 2000x1200 and 1600x960. Once more at 1.25 as a browser that counts no device pixels for an
// element (Safari's ResizeObserver has no device-pixel-content-box): the page then takes the CSS
// size times the ratio.
const windows = [
  { ratio: 1, start: [1280, 720], resized: [1001, 741], changed: { ratio: 2, size: [640, 360] } },
  { ratio: 1.25, start: [1536, 864], resized: [1001, 601], changed: { ratio: 2, size: [1000, 600] } },
  { ratio: 2, start: [960, 600], resized: [1001, 741], changed: { ratio: 1.25, size: [1280, 768] } },
  { ratio: 1.25, start: [1536, 864], resized: [1001, 601], changed: { ratio: 2, size: [1000, 600] }, deviceBox: false },
];
const modes = ['sharp', 'integer', 'nearest'];

// The frame last shown, as the page hands it over.
async function frameShown(page) {
  const text = await page.evaluate(() => {
    const rgba = window.kept;
    let binary = '';
    for (let k = 0; k < rgba.length; k += 0x8000) binary += String.fromCharCode(...rgba.subarray(k, k + 0x8000));
    return btoa(binary);
  });
  return Buffer.from(text, 'base64');
}

// Holds the screenshot of the whole window against the scaler's picture of the frame shown,
// and measures its runs; what it measured, for the log. screenshot() gives the window's device
// pixels as a PNG.
async function checkGlass(page, screenshot, frame, mode, ratio, [cssWidth, cssHeight], what) {
  const width = Math.round(cssWidth * ratio);
  const height = Math.round(cssHeight * ratio);
  await waitInPage(page, `the canvas at ${width}x${height} (${what})`,
    ([w, h]) => window.brinkhoef.screen().width === w && window.brinkhoef.screen().height === h, 10, [width, height]);
  // The module shows its last frame at the new size on its next pass.
  const passes = await page.evaluate(() => window.brinkhoef.passes);
  await waitInPage(page, `passes after the new size (${what})`, (n) => window.brinkhoef.passes > n + 2, 10, passes);

  const screen = await page.evaluate(() => window.brinkhoef.screen());
  assert.equal(screen.ratio, ratio, what);
  assert.ok(Math.abs(screen.cssWidth * ratio - width) < 1e-6 && Math.abs(screen.cssHeight * ratio - height) < 1e-6,
    `${what}: the canvas's CSS size ${screen.cssWidth}x${screen.cssHeight} times ${ratio} is not ${width}x${height}`);

  const file = join(directory, 'shot.png');
  writeFileSync(file, await screenshot());
  const shot = await readPng(file);
  assert.deepEqual([shot.width, shot.height], [width, height], `${what}: the screenshot's size`);
  const scaled = await scaledByProgram(directory, frame, mode, width, height);
  const differs = difference(shot.rgb, scaled.rgb, width);
  assert.equal(differs, null, `${what}: the screen against the scaler's picture: ${differs}`);

  const area = pictureArea(mode, width, height);
  const along = { x: runsAlong('x', shot.rgb, width, area, mode), y: runsAlong('y', shot.rgb, width, area, mode) };
  for (const axis of ['x', 'y']) {
    assert.equal(along[axis].stray, null, `${what}: a change of colour inside a block`);
    if (mode === 'integer') {
      const k = area.width / 640;
      const uneven = Object.keys(along[axis].runs).filter((n) => Number(n) % k !== 0);
      assert.deepEqual(uneven, [], `${what}: runs along ${axis} that are not whole blocks of ${k}`);
    }
  }
  return `${what}: ${width}x${height}, picture ${area.width}x${area.height}; runs across ${JSON.stringify(along.x.runs)}, ` +
    `blocks across ${JSON.stringify(along.x.blocks)}; runs down ${JSON.stringify(along.y.runs)}, blocks down ${JSON.stringify(along.y.blocks)}`;
}

for (const { ratio, start, resized, changed, deviceBox = true } of windows) {
  const without = deviceBox ? '' : ', in a browser that counts no device pixels for an element';
  test(`at a device pixel ratio of ${ratio}${without}, the screen is the scaler's picture, through a resize and a new ratio`, async (t) => {
    const browser = await openBrowser({ autoplay: true, window: { width: start[0], height: start[1], ratio } });
    try {
      for (const mode of modes) {
        const page = await browser.newPage();
        await page.addInitScript(() => {
          window.brinkhoefFrame = (index, rgba) => { window.kept = rgba.slice(); };
        });
        if (!deviceBox) {
          await page.addInitScript(() => {
            const observe = ResizeObserver.prototype.observe;
            ResizeObserver.prototype.observe = function (target, options) {
              if (options?.box === 'device-pixel-content-box') throw new RangeError('no such box');
              return observe.call(this, target, options);
            };
          });
        }
        await page.goto(`${server.url}/index.html?scale=${mode}`);
        await waitInPage(page, 'the page to load', () => window.brinkhoef.phase === 'ready', 30);
        assert.equal(await page.evaluate(() => window.brinkhoef.scale), mode);
        await page.keyboard.press('Enter');
        await waitInPage(page, 'pictures after the warm-up', () => window.brinkhoef.presents > 200, 60);
        // Nothing of the page's own over the picture: its buttons fade out while the demo plays.
        await waitInPage(page, 'the buttons to fade out', () => getComputedStyle(document.getElementById('controls')).opacity === '0', 20);
        // Headless, the tab never hides by itself: told it did, the page shows nothing new,
        // and the picture holds still for the screenshots. Resized, it shows the same frame.
        await page.evaluate(() => {
          Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
          document.dispatchEvent(new Event('visibilitychange'));
        });
        const frame = await frameShown(page);
        const screenshot = () => page.screenshot();
        t.diagnostic(await checkGlass(page, screenshot, frame, mode, ratio, start, `${mode}, ${start.join('x')} at ${ratio}`));

        await page.setViewportSize({ width: resized[0], height: resized[1] });
        t.diagnostic(await checkGlass(page, screenshot, frame, mode, ratio, resized, `${mode}, resized to ${resized.join('x')}`));

        // Zoom or another monitor, through the devtools protocol: Chromium tells the page of an
        // emulated ratio only along with a new size of the window, and then only its own
        // screenshot is in device pixels (Playwright's keeps the ratio Playwright set).
        const cdp = await page.context().newCDPSession(page);
        const [width, height] = changed.size;
        await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: changed.ratio, mobile: false });
        const devtoolsScreenshot = async () => Buffer.from((await cdp.send('Page.captureScreenshot', { format: 'png' })).data, 'base64');
        t.diagnostic(await checkGlass(page, devtoolsScreenshot, frame, mode, changed.ratio, changed.size,
          `${mode}, ${width}x${height} at ${changed.ratio}`));
        assert.equal(await page.evaluate(() => window.brinkhoef.phase), 'running');
        await page.close();
      }
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });
}
