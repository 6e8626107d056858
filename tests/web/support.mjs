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

// Serves directory on 127.0.0.1 at a free port, as any static server would: files only, GET,
// with their length. override(path) may answer a path otherwise, or return null:
//   a Buffer                    other bytes
//   { status }                  that status and no body
//   { body, type, cutTo, bytesPerSecond, stallAfter }
//                               the body (the file's own where none is given) as that type
//                               (by default the path's), cut to that many bytes, sent at
//                               that rate, or sent up to stallAfter bytes and then nothing,
//                               the connection held open; the length always that of the whole
//                               body, as a server's would be
// override may change between requests: the page's "try again" meets the new answer.
// headers go with every answer (a Content-Security-Policy, say).
export async function serve(directory, override = () => null, headers = {}) {
  const timers = new Set();
  const later = (call, ms) => {
    const timer = setTimeout(() => { timers.delete(timer); call(); }, ms);
    timers.add(timer);
  };
  const server = createServer((request, response) => {
    let path = null;
    try {
      path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    } catch {
      response.writeHead(400).end();
      return;
    }
    let answer = override(path) ?? {};
    if (Buffer.isBuffer(answer)) answer = { body: answer };
    if (answer.status) {
      response.writeHead(answer.status, headers).end();
      return;
    }
    let body = answer.body ?? null;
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
    if (answer.cutTo !== undefined) body = body.subarray(0, answer.cutTo);
    response.writeHead(200, {
      ...headers,
      'Content-Type': answer.type ?? types[extname(path)] ?? 'application/octet-stream',
      'Content-Length': body.length,
    });
    if (!answer.bytesPerSecond && answer.stallAfter === undefined) {
      response.end(body);
      return;
    }
    // Twenty pieces a second at the rate, or everything up to the stall at once.
    const until = Math.min(answer.stallAfter ?? body.length, body.length);
    const piece = answer.bytesPerSecond ? Math.max(1, Math.round(answer.bytesPerSecond / 20)) : until;
    let sent = 0;
    const send = () => {
      if (response.destroyed) return;
      const end = Math.min(sent + piece, until);
      if (end > sent) response.write(body.subarray(sent, end));
      sent = end;
      if (sent >= body.length) response.end();
      else if (sent < until) later(send, 50);
    };
    send();
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    close: () => {
      for (const timer of timers) clearTimeout(timer);
      server.closeAllConnections();
      return new Promise((done) => server.close(done));
    },
  };
}

// Debian's chromium, headless, in a fresh profile. autoplay: sound may start without a gesture
// (only the tests that say so; the start screen's test clicks for real).
// touch: a phone's screen, touch and coarse pointer. window: { width, height, ratio }, the
// window's size in CSS pixels and its device pixel ratio (by default 960x600 at 1).
// backForwardCache: pages kept on the way away and restored on the way back, as a visitor's
// browser keeps them (playwright turns that off). scripts: false, a browser with JavaScript
// switched off.
export async function openBrowser({ autoplay = false, touch = false, window = null, backForwardCache = false, scripts = true } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'brinkhoef-chromium-'));
  const args = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (autoplay) args.push('--autoplay-policy=no-user-gesture-required');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.BRINKHOEF_CHROMIUM ?? '/usr/bin/chromium',
    headless: true, args, javaScriptEnabled: scripts,
    ...(backForwardCache ? { ignoreDefaultArgs: ['--disable-back-forward-cache'] } : {}),
    ...(touch ? { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 }
      : { viewport: { width: window?.width ?? 960, height: window?.height ?? 600 }, deviceScaleFactor: window?.ratio ?? 1 }),
  });
  const errors = [];
  context.on('weberror', (error) => errors.push(error.error().message));
  return {
    context,
    profile,  // the profile's folder, named on the command line of each of the browser's processes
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
