// The README's picture of the page: node screenshot.mjs OUT.png takes it in headless chromium,
// 16 s after a click on the start screen, when the second page is being typed.
import { openBrowser, serve, site, waitInPage } from './support.mjs';

const out = process.argv[2];
if (!out) {
  console.error('usage: node screenshot.mjs OUT.png');
  process.exit(2);
}
const server = await serve(site);
const browser = await openBrowser({ autoplay: true });
try {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1024, height: 640 });
  await page.goto(`${server.url}/index.html`);
  await waitInPage(page, 'the page to load', () => window.brinkhoef.phase === 'ready', 30);
  await page.click('#start');
  await waitInPage(page, 'the demo to run', () => window.brinkhoef.pictureAt !== null, 30);
  await page.waitForTimeout(16000);
  await page.screenshot({ path: out });
} finally {
  await browser.close();
  await server.close();
}
