// What the browser tests share: the trees they test, a static server for the site, Debian's
// chromium through playwright-core, and bounded waits that say what they waited for.
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { chromium } from 'playwright-core';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
// The native build (the program, frame_hashes) and the site; test.sh builds both.
export const nativeBuild = process.env.BRINKHOEF_NATIVE_BUILD ?? join(root, 'build');
export const site = process.env.BRINKHOEF_SITE ?? join(root, 'build-web', 'site');
export const run = promisify(execFile);

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.mp3': 'audio/mpeg', '.txt': 'text/plain',
};

// Serves directory on 127.0.0.1 at a free port, as any static server would: files only, GET.
// override(path) may answer a path with other bytes (a broken file, say), or null.
export async function serve(directory, override = () => null) {
  const server = createServer((request, response) => {
    let path = null;
    try {
      path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    } catch {
      response.writeHead(400).end();
      return;
    }
    let body = override(path);
    if (body === null) {
      try {
        const file = join(directory, path);
        if (!file.startsWith(directory) || !statSync(file).isFile()) throw new Error('not a file');
        body = readFileSync(file);
      } catch {
        response.writeHead(404).end();
        return;
      }
    }
    response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' });
    response.end(body);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((done) => server.close(done)),
  };
}

// Debian's chromium, headless, in a fresh profile. autoplay: sound may start without a gesture
// (only the tests that say so; the start screen's test clicks for real).
export async function openBrowser({ autoplay = false } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'brinkhoef-chromium-'));
  const args = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (autoplay) args.push('--autoplay-policy=no-user-gesture-required');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.BRINKHOEF_CHROMIUM ?? '/usr/bin/chromium',
    headless: true, args, viewport: { width: 960, height: 600 },
  });
  const errors = [];
  context.on('weberror', (error) => errors.push(error.error().message));
  return {
    context,
    errors,  // uncaught errors of any page
    async newPage() {
      const page = await context.newPage();
      page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
      return page;
    },
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Waits until predicate holds in the page, at most seconds; fails naming what it waited for
// and where the page was then.
export async function waitInPage(page, what, predicate, seconds, argument) {
  try {
    await page.waitForFunction(predicate, argument, { timeout: seconds * 1000, polling: 100 });
  } catch (error) {
    const where = await page.evaluate(() => JSON.stringify(window.brinkhoef)).catch(() => 'unknown');
    throw new Error(`waited ${seconds} s for ${what}; the page: ${where}`);
  }
}
