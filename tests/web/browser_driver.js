// Drives the web page in Debian's chromium, headless, through playwright-core,
// for the browser tests (tests/web/browser.py). It reads one JSON request a
// line on standard input and answers each with one JSON line on standard
// output: {"ok": true, ...} or {"ok": false, "error": "..."}. It ends at
// the end of its input, closing the browser first.
//
//     node browser_driver.js CHROMIUM
//
// Requests ("op" and its fields):
//   open {url, width, height, picker}: a fresh browser context and page at
//     url, with a window of width x height; with picker,
//     window.showDirectoryPicker() returns the origin-private folder.
//   choose {name, data} or {path}: the file input gets one file (data in
//     base64, or the file at path).
//   press {key} / click {selector}: a key (playwright's name: "a", "Shift")
//     or a click; then waits until the page waits for a key or has ended.
//     These three take {timeout} (ms) and {names} as look does.
//   look {names}: what the page shows (see look() below).
//   marks: when (performance.now(), ms) the file was chosen, each key went
//     down and data-state took each value, in order.
//   layout: where the screen's rows lie (see layout() below).
//   folder_write {name, data} / folder_files / folder_clear: the
//     origin-private folder's files.
//   close: the page and its context.
'use strict';

const readline = require('readline');
const path = require('path');

const { chromium } = require(path.join(__dirname, 'node_modules', 'playwright-core'));

// No network here or in CI: nothing of chromium's own may call out.
const CHROMIUM_FLAGS = [
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
  '--disable-default-apps', '--no-default-browser-check',
];
const SETTLE_TIMEOUT = 60000;  // ms; a step of the test cases takes well under one second

// Before any script of the page: every value data-state takes is noted, so
// that a step waits for the state that follows it and cannot mistake the
// one before for it; with the time of it, of the file's choice and of each
// key, for the benchmark.
function noteStates() {
  window.__korvidalStates = [];
  window.__korvidalMarks = [];
  const mark = (what) => window.__korvidalMarks.push({ what, at: performance.now() });
  new MutationObserver((records) => {
    for (const record of records) {
      if (record.target.id !== 'screen') continue;
      const state = record.target.getAttribute('data-state');
      window.__korvidalStates.push(state);
      mark(state);
    }
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
  document.addEventListener('change', () => mark('chosen'), true);
  document.addEventListener('keydown', () => mark('key'), true);
}

function pickOriginPrivateFolder() {
  window.showDirectoryPicker = async () => navigator.storage.getDirectory();
}

let browser = null;
let context = null;
let page = null;
let requests = [];

async function open({ url, width = 1280, height = 800, picker = false }) {
  await close();
  context = await browser.newContext({ viewport: { width, height }, acceptDownloads: false });
  requests = [];
  context.on('request', (request) => requests.push(request.url()));
  await context.addInitScript(noteStates);
  if (picker) await context.addInitScript(pickOriginPrivateFolder);
  page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('#screen', { state: 'attached' });
  return {};
}

async function close() {
  if (context) await context.close();
  context = null;
  page = null;
  return {};
}

// Runs `action`, then waits until data-state has changed since and stands
// at "key-wait" or "ended".
async function step(action, { timeout = SETTLE_TIMEOUT, names = 'bytes' }) {
  const before = await page.evaluate(() => window.__korvidalStates.length);
  await action();
  await page.waitForFunction((since) => {
    const states = window.__korvidalStates;
    const last = states[states.length - 1];
    return states.length > since && (last === 'key-wait' || last === 'ended');
  }, before, { timeout });
  return look({ names });
}

async function choose(request) {
  const file = request.path ||
    { name: request.name, mimeType: 'application/octet-stream', buffer: Buffer.from(request.data, 'base64') };
  return step(() => page.setInputFiles('#defs', file), request);
}

async function press(request) {
  return step(() => page.keyboard.press(request.key), request);
}

async function click(request) {
  return step(() => page.click(request.selector), request);
}

async function marks() {
  return { marks: await page.evaluate(() => window.__korvidalMarks) };
}

// The screen's text, state and exit code, the focused element, #notice,
// #log, the bytes behind a#names (null when there is none; with names
// "digest" their count and SHA-256 instead, with "none" neither, so that
// the page reads nothing more) and every request made so far.
async function look({ names: how = 'bytes' } = {}) {
  const shown = await page.evaluate(async (how) => {
    const screen = document.getElementById('screen');
    const text = (id) => {
      const element = document.getElementById(id);
      return element ? element.innerText : null;
    };
    const link = document.querySelector('a#names');
    let names = null;
    let namesDigest = null;
    if (link && how === 'digest') {
      const bytes = await (await fetch(link.href)).arrayBuffer();
      const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      namesDigest = { size: bytes.byteLength, sha256: [...hash].map((b) => b.toString(16).padStart(2, '0')).join('') };
    } else if (link && how === 'bytes') {
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      let binary = '';
      for (const byte of bytes) binary += String.fromCharCode(byte);
      names = btoa(binary);
    }
    return {
      screen: screen.innerText,
      state: screen.getAttribute('data-state'),
      exit_code: screen.getAttribute('data-exit-code'),
      focused: document.activeElement ? document.activeElement.id : null,
      notice: text('notice'),
      log: text('log'),
      names,
      names_digest: namesDigest,
      names_download: link ? link.getAttribute('download') : null,
      buttons: [...document.querySelectorAll('button')].filter((b) => b.offsetParent !== null)
        .map((b) => ({ id: b.id, text: b.innerText })),
    };
  }, how);
  shown.requests = requests.slice();
  return shown;
}

// The screen's box, the window's width, the distinct tops of the line
// boxes its text is laid out in (one a row when no row wraps), and whether
// the screen or a box around it scrolls sideways.
async function layout() {
  return page.evaluate(() => {
    const screen = document.getElementById('screen');
    const range = document.createRange();
    range.selectNodeContents(screen);
    const tops = new Set();
    for (const rect of range.getClientRects()) {
      if (rect.width > 0 && rect.height > 0) tops.add(Math.round(rect.top));
    }
    const box = screen.getBoundingClientRect();
    let scrolls = false;
    for (let element = screen; element; element = element.parentElement) {
      const overflow = getComputedStyle(element).overflowX;
      if ((overflow === 'auto' || overflow === 'scroll') && element.scrollWidth > element.clientWidth) scrolls = true;
    }
    if (document.documentElement.scrollWidth > window.innerWidth) scrolls = true;
    return {
      line_tops: tops.size,
      left: box.left,
      right: box.right,
      window_width: window.innerWidth,
      scrolls,
    };
  });
}

async function folderWrite({ name, data }) {
  return page.evaluate(async ({ name, data }) => {
    const folder = await navigator.storage.getDirectory();
    const file = await folder.getFileHandle(name, { create: true });
    const writable = await file.createWritable();
    await writable.write(Uint8Array.from(atob(data), (c) => c.charCodeAt(0)));
    await writable.close();
    return {};
  }, { name, data });
}

async function folderFiles() {
  const files = await page.evaluate(async () => {
    const folder = await navigator.storage.getDirectory();
    const found = {};
    for await (const [name, handle] of folder.entries()) {
      if (handle.kind !== 'file') continue;
      const bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
      let binary = '';
      for (const byte of bytes) binary += String.fromCharCode(byte);
      found[name] = btoa(binary);
    }
    return found;
  });
  return { files };
}

async function folderClear() {
  return page.evaluate(async () => {
    const folder = await navigator.storage.getDirectory();
    for await (const name of folder.keys()) await folder.removeEntry(name, { recursive: true });
    return {};
  });
}

const OPERATIONS = {
  open, close, choose, press, click, look, layout, marks,
  folder_write: folderWrite, folder_files: folderFiles, folder_clear: folderClear,
};

async function main() {
  const executablePath = process.argv[2];
  browser = await chromium.launch({ executablePath, headless: true, args: CHROMIUM_FLAGS });
  const lines = readline.createInterface({ input: process.stdin, terminal: false });
  for await (const line of lines) {
    let answer;
    try {
      const request = JSON.parse(line);
      const operation = OPERATIONS[request.op];
      if (!operation) throw new Error('unknown request ' + request.op);
      answer = Object.assign({ ok: true }, await operation(request));
    } catch (error) {
      answer = { ok: false, error: String(error && error.stack ? error.stack : error) };
    }
    process.stdout.write(JSON.stringify(answer) + '\n');
  }
  await close();
  await browser.close();
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack ? error.stack : error) + '\n');
  if (browser) browser.close().finally(() => process.exit(1));
  else process.exit(1);
});
