// Plays the web build in headless Chromium the way a person plays it on a phone, served by the
// project's own server (web/serve.py):
// - the server: compressed copies with their encoding, type, validators and caching, the manifest
//   and the service worker;
// - a first visit over Chromium's 4G profile: one loading bar, then the first frame;
// - a first visit from the local server: what goes over the wire, the page at a phone's size;
// - records that survive: a reload after turning sound off and after changing the difficulty on
//   the home screen, a reload on the game-over panel at once (with IndexedDB kept busy, as a slow
//   disk would: the game's records files come back all the same) and 5 s later, and a browser
//   killed 3 s after a game and at once after one;
// - a game played with fingers on the on-screen buttons (held presses, two fingers at once); a
//   hidden page pauses it and saves;
// - the records sheet's save button downloads the best game's replay;
// - a phone on its side: a card over the game that pauses it, at a landscape start and in a game,
//   and turning back gives the layout of a portrait start;
// - a second start with the network cut (the service worker's copy), and a new build served
//   afterwards, which takes over cleanly.
//
// Usage: node web/test/browser-test.mjs [--site DIR] [--shots DIR]
// The site defaults to build-web/, the screenshots go to build/web-test/. The browser is
// $CHROMIUM or /usr/bin/chromium. Prints one line per check and "N passed, N failed".
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { CHROMIUM, launchPhone } from './phone-browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 && process.argv[i + 1] ? path.resolve(process.argv[i + 1]) : fallback;
};
const site = option('--site', path.join(root, 'build-web'));
const shots = option('--shots', path.join(root, 'build', 'web-test'));
const PHONE = { width: 390, height: 844 };
const SIDEWAYS = { width: 844, height: 390 };
const STEP_TIMEOUT = 30000;
// Chromium's own 4G profile (DevTools' "Fast 4G"): 9 Mbit/s down, 1.5 up, 165 ms round trips.
const FAST_4G = { offline: false, latency: 165, downloadThroughput: (9e6 / 8) * 0.9, uploadThroughput: (1.5e6 / 8) * 0.9 };
// What the page may download, compressed, for its first frame.
const DOWNLOAD_BUDGET = 800 * 1024;

let passed = 0, failed = 0;
function check(ok, what, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'FAILED'} - ${what}${detail === undefined ? '' : ` (${detail})`}`);
  return ok;
}
// BRICKWELL_WEB_TEST_TRACE=1 prints each step of the killed-browser visit as it goes.
const trace = (what) => { if (process.env.BRICKWELL_WEB_TEST_TRACE) console.log(`# ${new Date().toISOString().slice(11, 19)} ${what}`); };
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
// Screenshots are for people to look at: one the browser is too busy to take is said, not failed.
const screenshot = (page, name) => page.screenshot({ path: path.join(shots, name), timeout: 60000 })
  .catch((e) => console.log(`# no screenshot ${name}: ${e.message.split('\n')[0]}`));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- The project's server --------------------------------------------------------------------

// Starts web/serve.py on `port` (0: any free one) for `dir`; resolves to its address.
function serve(dir, port = 0) {
  const child = spawn('python3', [path.join(root, 'web', 'serve.py'), dir], {
    env: { ...process.env, BRICKWELL_WEB_PORT: String(port) }, stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ url: m[0], port: Number(m[1]), stop: () => new Promise((r) => { if (child.exitCode !== null || child.signalCode) r(); else { child.once('exit', r); child.kill(); } }) });
    });
    child.once('exit', (code) => reject(new Error(`web/serve.py ended (${code}): ${out}`)));
  });
}

function request(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}
const decoded = (r) => r.headers['content-encoding'] === 'br' ? zlib.brotliDecompressSync(r.body)
  : r.headers['content-encoding'] === 'gzip' ? zlib.gunzipSync(r.body) : r.body;

async function checkServer(url) {
  const page = await request(url, { 'accept-encoding': 'gzip, deflate, br' });
  const html = decoded(page).toString();
  check(page.status === 200 && /^text\/html/.test(page.headers['content-type']) && page.headers['cache-control'] === 'no-cache' && page.headers.etag,
    'the page is served as HTML, checked again at every load', `${page.headers['content-type']}, ${page.headers['cache-control']}, ${page.headers.etag}`);
  const names = [...new Set(html.match(/brickwell\.[0-9a-f]{12}\.(js|wasm|data)/g) || [])];
  check(names.length === 3, 'the page names the game\'s files by the hash of their content', names.join(' '));
  const wasmName = names.find((n) => n.endsWith('.wasm'));
  const raw = fs.readFileSync(path.join(site, wasmName));
  const cases = [['br, gzip', 'br'], ['gzip', 'gzip'], ['', undefined], ['br;q=0, gzip', 'gzip']];
  const tags = new Set();
  for (const [accept, expect] of cases) {
    const r = await request(url + wasmName, accept ? { 'accept-encoding': accept } : {});
    tags.add(r.headers.etag);
    check(r.status === 200 && r.headers['content-encoding'] === expect && r.headers['content-type'] === 'application/wasm' &&
      /immutable/.test(r.headers['cache-control']) && r.headers.vary === 'Accept-Encoding' && decoded(r).equals(raw),
      `the program goes out ${expect || 'as it is'} for "${accept}"`, `${r.headers['content-encoding']}, ${r.body.length} bytes, ${r.headers['cache-control']}`);
  }
  check(tags.size === 3, 'each encoding has its own validator');
  const again = await request(url, { 'accept-encoding': 'gzip, deflate, br', 'if-none-match': page.headers.etag });
  check(again.status === 304 && again.body.length === 0, 'an unchanged page is answered 304', again.status);
  const manifest = await request(url + 'manifest.webmanifest');
  let m = {};
  try { m = JSON.parse(manifest.body); } catch (e) { /* checked below */ }
  const icons = (m.icons || []).map((i) => i.sizes);
  check(manifest.headers['content-type'] === 'application/manifest+json' && m.name === 'Brickwell' && /^(fullscreen|standalone)$/.test(m.display) &&
    m.orientation === 'portrait' && m.theme_color && icons.includes('192x192') && icons.includes('512x512'),
    'the manifest names the game, its icons, portrait and a full-screen display', JSON.stringify({ display: m.display, orientation: m.orientation, icons }));
  for (const icon of m.icons || []) {
    const r = await request(url + icon.src);
    check(r.status === 200 && r.headers['content-type'] === icon.type, `the icon ${icon.src} is there`, r.headers['content-type']);
  }
  const worker = await request(url + 'sw.js');
  check(worker.status === 200 && /javascript/.test(worker.headers['content-type']) && worker.headers['cache-control'] === 'no-cache' &&
    names.every((n) => worker.body.toString().includes(n)), 'the service worker is served fresh and keeps the game\'s files');
  const outside = await request(url + '..%2f..%2fetc%2fpasswd');
  const missing = await request(url + 'nothing.here');
  check(outside.status === 404 && missing.status === 404, 'nothing outside the site is served', `${outside.status} ${missing.status}`);
  return names;
}

// --- Driving the game ------------------------------------------------------------------------

// Calls one of the game's page hooks; its answer is JSON.
const ask = (page, fn, arg) =>
  page.evaluate(([fn, arg]) => JSON.parse(Module.ccall(fn, 'string', arg === null ? [] : ['string'], arg === null ? [] : [arg])), [fn, arg ?? null]);
const snapshot = (page) => ask(page, 'brickwell_web_snapshot');

async function until(page, what, test, timeout = STEP_TIMEOUT) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await snapshot(page);
    if (await test(s)) return s;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last snapshot ${JSON.stringify(s).slice(0, 400)}`);
    await page.waitForTimeout(30);
  }
}
// n frames, or at least one and the time n take: on a still screen the game runs a frame only
// when something is due (a second at most) or the player does something.
const frames = async (page, n) => {
  const start = (await snapshot(page)).frame, time = Date.now() + (n * 1000) / 60;
  return until(page, `${n} frames`, (s) => s.frame >= start + n || (s.frame > start && Date.now() >= time));
};
const started = (page, timeout = 60000) =>
  page.waitForFunction(() => window.Module && Module.brickwellFirstFrameMs !== undefined, null, { timeout });

// Fingers on the screen, through the browser's own touch events. Each finger has an id; putting
// one down or lifting it leaves the others where they are.
function fingers(cdp) {
  const down = new Map();
  const points = () => [...down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id }));
  return {
    async press(id, at) {
      down.set(id, at);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points() });
    },
    async lift(id) {
      down.delete(id);
      if (down.size === 0) await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      else await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points() });
    },
  };
}

// The canvas rectangle of a named object, and its centre in page coordinates; null when it is
// not on screen.
async function centre(page, name) {
  const r = await ask(page, 'brickwell_web_find', name);
  if (!r) return null;
  return page.evaluate((r) => {
    const box = Module.canvas.getBoundingClientRect();
    const sx = box.width / Module.canvas.width, sy = box.height / Module.canvas.height;
    return { x: box.left + (r.x + r.w / 2) * sx, y: box.top + (r.y + r.h / 2) * sy };
  }, r);
}
const reachable = async (page, name) => {
  const r = await ask(page, 'brickwell_web_find', name);
  return r !== null && r.reachable;
};

async function tap(page, hand, name, id = 1) {
  const at = await centre(page, name);
  if (!at) throw new Error(`${name} is not on screen`);
  await hand.press(id, at);
  await frames(page, 2);
  await hand.lift(id);
  await frames(page, 2);
}
const tapWhenThere = async (page, hand, name) => {
  await until(page, name, () => reachable(page, name));
  await tap(page, hand, name);
};

// The current piece's cells, moved so their lowest, leftmost corner is at 0,0: its shape.
const shapeOf = (piece) => {
  const x0 = Math.min(...piece.cells.map((c) => c[0])), y0 = Math.min(...piece.cells.map((c) => c[1]));
  return piece.cells.map((c) => `${c[0] - x0},${c[1] - y0}`).sort().join(' ');
};
const isSquare = (piece) => shapeOf(piece) === '0,0 0,1 1,0 1,1';

// Waits for the next piece after a drop: a new piece near the top of the well, or the game's end.
const nextPiece = (page, before) =>
  until(page, 'the next piece', (s) => s.state !== 'PLAYING' || (s.current && s.current.pos[1] > before.current.pos[1] - 1 && s.frame > before.frame + 2 && JSON.stringify(s.board) !== JSON.stringify(before.board)));

// Past the first launch's notice when it shows: true once the home screen takes taps.
async function home(page, hand) {
  await until(page, 'the home screen', (s) => s.scene === 0);
  await until(page, 'the home screen or its notice', async () => (await reachable(page, 'privacyOkBtn')) || reachable(page, 'classicBtn'));
  if (await reachable(page, 'privacyOkBtn')) await tap(page, hand, 'privacyOkBtn');
  await until(page, 'the classic button', () => reachable(page, 'classicBtn'));
}

// From the home screen into a classic game at the first speed.
async function classicGame(page, hand) {
  await tapWhenThere(page, hand, 'classicBtn');
  await until(page, 'a speed to choose', async () => (await reachable(page, 'diffBtn1')) || reachable(page, 'playBtn'));
  await tap(page, hand, (await reachable(page, 'diffBtn1')) ? 'diffBtn1' : 'playBtn');
  return startPlay(page, hand);
}
// What the first game's controls card said, when it showed.
let controlsCard = null;
async function startPlay(page, hand) {
  const s = await until(page, 'a classic game', (s) => s.scene === 2 && s.state === 'PLAYING' && s.current);
  await frames(page, 10);
  if (!controlsCard && await ask(page, 'brickwell_web_find', 'guideCard')) {
    const texts = [];
    for (const name of ['Keys', 'Key', 'Hint']) {
      const found = await ask(page, 'brickwell_web_find', name);
      if (found && found.text) texts.push(found.text);
    }
    controlsCard = texts;
  }
  // A game may open with a word on the controls over the well, and waits for a first tap to
  // start: a tap on the well starts play.
  for (let i = 0; i < 3 && !(await ask(page, 'brickwell_web_plan')); i++) {
    await hand.press(1, { x: PHONE.width * 0.35, y: PHONE.height * 0.3 });
    await frames(page, 2);
    await hand.lift(1);
    await frames(page, 20);
  }
  return s;
}

// The game's own player says where each piece goes; the buttons get it there. Plays until
// `enough` says so (or 80 pieces).
async function playFor(page, hand, enough) {
  let s = await snapshot(page), pieces = 0, idle = 0;
  while (s.state === 'PLAYING' && !enough(s) && pieces < 80) {
    const plan = await ask(page, 'brickwell_web_plan');
    if (!plan) {
      if (++idle > 300) throw new Error(`the game's player has no plan; last snapshot ${JSON.stringify(s).slice(0, 400)}`);
      s = await frames(page, 2);
      continue;
    }
    idle = 0;
    if (plan.hold) {
      await tap(page, hand, 'holdBtn');
      s = await frames(page, 2);
      continue;
    }
    for (let i = 0; i < plan.turns; i++) await tap(page, hand, 'rotateBtn');
    let now = await ask(page, 'brickwell_web_plan');
    for (let guard = 0; now && now.x !== plan.targetX && guard < 12; guard++) {
      await tap(page, hand, now.x > plan.targetX ? 'leftBtn' : 'rightBtn');
      const seen = await snapshot(page);
      now = seen.current ? { x: seen.current.pos[0] } : null;
    }
    s = await snapshot(page);
    await tap(page, hand, 'dropBtn');
    s = await nextPiece(page, s);
    pieces++;
  }
  return { s, pieces };
}

// Drops pieces straight down until the stack reaches the top; resolves on the game-over panel.
async function pileUp(page, hand) {
  let s = await snapshot(page);
  for (let i = 0; i < 80 && s.state === 'PLAYING'; i++) {
    await tap(page, hand, 'dropBtn');
    s = await nextPiece(page, s);
  }
  return until(page, 'the end of the game', (s) => s.state === 'ENDGAME');
}

// Keeps the page's IndexedDB busy, as a slow disk would, until the page goes: a write transaction
// over the stores of every database the page has, kept open by one request after another, so the
// game's own writes wait behind it. Resolves once it holds them.
const holdIndexedDB = (page) => page.evaluate(async () => {
  let held = 0;
  for (const { name } of await indexedDB.databases()) {
    const db = await new Promise((resolve, reject) => {
      const r = indexedDB.open(name);
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    const stores = [...db.objectStoreNames];
    if (stores.length === 0) continue;
    const store = db.transaction(stores, 'readwrite').objectStore(stores[0]);
    await new Promise((resolve) => {
      const next = () => { store.count().onsuccess = () => { resolve(); next(); }; };
      next();
    });
    held++;
  }
  return held;
});
// The local storage keys of records files waiting for IndexedDB (see web/page.js).
const waitingCopies = (page) => page.evaluate(() => Object.keys(localStorage).filter((k) => /^brickwell:(file|gone):/.test(k)));
// Resolves once every records file the game wrote since `asked` calls has reached IndexedDB.
const recordsWritten = (page, asked) =>
  page.waitForFunction((n) => Module.brickwellFilesAsked > n && Module.brickwellFilesWritten === Module.brickwellFilesAsked, asked, { timeout: STEP_TIMEOUT })
    .then(() => true, () => false);

async function reload(page) {
  await page.reload();
  await started(page);
  return until(page, 'the home screen after the reload', (s) => s.scene === 0);
}

// --- The visits ------------------------------------------------------------------------------

async function newPhone(browser, viewport = PHONE) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  const cdp = await context.newCDPSession(page);
  return { context, page, cdp, problems, hand: fingers(cdp) };
}

// Counts what goes over the wire (compressed) for each file the page asks for.
async function countBytes(cdp) {
  const byId = new Map(), total = { bytes: 0, files: {} };
  await cdp.send('Network.enable');
  cdp.on('Network.responseReceived', (e) => byId.set(e.requestId, { url: e.response.url, encoding: e.response.headers['content-encoding'] || e.response.headers['Content-Encoding'] }));
  cdp.on('Network.loadingFinished', (e) => {
    const r = byId.get(e.requestId);
    if (!r) return;
    const name = new URL(r.url).pathname.replace(/^\//, '') || 'index.html';
    total.bytes += e.encodedDataLength;
    total.files[name] = { bytes: e.encodedDataLength, encoding: r.encoding };
  });
  return total;
}

async function overPhoneNetwork(browser, url) {
  const { context, page, cdp, problems } = await newPhone(browser);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', FAST_4G);
  const seen = [];
  await page.goto(url, { waitUntil: 'commit' });
  let shot = false;
  for (const end = Date.now() + 60000; Date.now() < end;) {
    const state = await page.evaluate(() => {
      const bar = document.getElementById('loading'), note = document.getElementById('note');
      const box = note.getBoundingClientRect();
      return { value: Number(bar.getAttribute('aria-valuenow')), note: note.textContent, fits: box.left >= 0 && box.right <= innerWidth && box.height <= 30 && note.scrollWidth <= note.clientWidth + 1, done: window.Module && Module.brickwellFirstFrameMs !== undefined };
    }).catch(() => null);
    if (state) {
      seen.push(state);
      if (!shot && state.value >= 25 && state.value <= 80) {
        shot = true;
        await screenshot(page, '0-loading.png');
      }
      if (state.done) break;
    }
    await sleep(40);
  }
  const firstFrame = await page.evaluate(() => Module.brickwellFirstFrameMs);
  console.log(`# first frame on the 4G profile: ${firstFrame.toFixed(0)} ms after navigation`);
  const values = seen.filter((x) => !x.done).map((x) => x.value);
  check(values.length > 3 && values.every((v, i) => i === 0 || v >= values[i - 1]) && Math.max(...values) >= 90,
    'one loading bar goes up over the whole download', `${values.length} readings, ${values[0]}% .. ${Math.max(...values)}%`);
  check(seen.every((x) => x.fits), 'the loading line keeps to one line on the screen', seen.map((x) => x.note).filter((v, i, a) => a.indexOf(v) === i).slice(0, 4).join(' | '));
  check(shot, 'the loading bar was seen half way');
  check(firstFrame < 15000, 'the first frame comes on the 4G profile', `${firstFrame.toFixed(0)} ms`);
  check(problems.length === 0, 'no errors on the page over the phone network', problems.slice(0, 3).join(' | '));
  await context.close();
  return firstFrame;
}

async function play(browser, url, server, names) {
  const { context, page, cdp, problems, hand } = await newPhone(browser);
  const shot = (name) => screenshot(page, name);
  const wire = await countBytes(cdp);

  // A first visit from the local server.
  await page.goto(url);
  await started(page);
  const firstFrame = await page.evaluate(() => Module.brickwellFirstFrameMs);
  console.log(`# first frame from the local server: ${firstFrame.toFixed(0)} ms after navigation`);
  const game = Object.entries(wire.files).filter(([n]) => n === 'index.html' || names.includes(n));
  console.log(`# download: ${game.map(([n, f]) => `${n} ${kib(f.bytes)} ${f.encoding || 'raw'}`).join(', ')}`);
  const gameBytes = game.reduce((a, [, f]) => a + f.bytes, 0);
  check(game.length === 4 && gameBytes <= DOWNLOAD_BUDGET, `the game's download is at most ${kib(DOWNLOAD_BUDGET)} compressed`, kib(gameBytes));
  check(game.every(([, f]) => f.encoding === 'br' || f.encoding === 'gzip'), 'every file of it comes compressed');
  check(firstFrame < 10000, 'the first frame is on screen within 10 s', `${firstFrame.toFixed(0)} ms`);

  const layout = await page.evaluate(() => {
    const b = Module.canvas.getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height, pixels: [Module.canvas.width, Module.canvas.height],
      scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight };
  });
  check(layout.left === 0 && layout.top === 0 && layout.width === PHONE.width && layout.height === PHONE.height,
    'the game fills the portrait screen', JSON.stringify(layout));
  check(layout.scrollW <= PHONE.width && layout.scrollH <= PHONE.height, 'the page has nothing to scroll');
  check(layout.pixels[0] === PHONE.width * 3 && layout.pixels[1] === PHONE.height * 3, 'the canvas is drawn at the screen\'s density', layout.pixels.join('x'));

  // The home screen; sound comes with the first touch, and a touch starts it again when the
  // browser has held it back.
  await until(page, 'the home screen', (s) => s.scene === 0);
  await frames(page, 30);
  await shot('1-home.png');
  await home(page, hand);
  let sound = await page.evaluate(() => Module.SDL2.audioContext.state);
  check(sound === 'running', 'sound is running after the first touch', sound);
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  const portraitPlay = await ask(page, 'brickwell_web_find', 'playBtn');

  // Settings changed on the home screen are there after a reload at once.
  const before = (await snapshot(page)).prefs;
  await tap(page, hand, 'soundBtn');
  sound = await page.evaluate(() => Module.SDL2.audioContext.state);
  check(sound === 'running', 'held-back sound starts again on a touch', sound);
  let s = await snapshot(page);
  check(s.prefs.sound_enabled === 0, 'the sound switch turns sound off', `sound_enabled = ${s.prefs.sound_enabled}`);
  s = await reload(page);
  check(s.prefs.sound_enabled === 0, 'sound is still off after a reload at once', `sound_enabled = ${s.prefs.sound_enabled}`);
  await until(page, 'the difficulty chooser', () => reachable(page, 'nextBtn'));
  await tap(page, hand, 'nextBtn');
  const difficulty = (await snapshot(page)).prefs.difficulty_index;
  check(difficulty !== before.difficulty_index, 'the next speed is chosen', `${before.difficulty_index} -> ${difficulty}`);
  s = await reload(page);
  check(s.prefs.difficulty_index === difficulty, 'the speed chosen is still there after a reload at once', `difficulty_index = ${s.prefs.difficulty_index}`);
  await tapWhenThere(page, hand, 'soundBtn');

  // A still screen lets the page rest: its loop waits on a timer instead of the display's
  // refreshes and runs a frame only when something is due; a touch puts it back on the
  // refreshes at once (every tap of this test on a still screen is answered so).
  await sleep(1500);
  const restFrom = (await snapshot(page)).frame;
  await sleep(3000);
  const waitsOn = await page.evaluate(() => Browser.mainLoop.method);
  const rested = (await snapshot(page)).frame - restFrom;
  check(rested < 20 && waitsOn === 'timeout', 'a still screen rests between frames', `${rested} frames in 3 s, the loop on ${waitsOn}`);
  // (Read in the same task as the touch: the pass it brings answers it and rests again.)
  const woken = await page.evaluate(() => {
    document.dispatchEvent(new PointerEvent('pointerdown'));
    return Browser.mainLoop.method;
  });
  check(woken === 'rAF', 'a touch wakes it at once', woken);

  // A classic game, by touch.
  s = await classicGame(page, hand);
  check(s.mode === 0, 'a classic game started by touch');
  check(controlsCard && controlsCard.length > 0 && controlsCard.every((t) => !/\b(key|keys|Space|Esc)\b/i.test(t)),
    'the first game\'s controls card names no key on a phone', controlsCard && controlsCard.join(' | '));
  await frames(page, 30);
  await shot('3-game.png');
  check(await reachable(page, 'leftBtn'), 'the on-screen buttons are there for the fingers');

  // Holding the left button moves the piece on, column after column.
  s = await snapshot(page);
  const x0 = s.current.pos[0];
  await hand.press(1, await centre(page, 'leftBtn'));
  await frames(page, 40);
  s = await snapshot(page);
  await hand.lift(1);
  check(x0 - s.current.pos[0] >= 3, 'holding left moves the piece several columns', `${x0} -> ${s.current.pos[0]}`);
  s = await snapshot(page);
  const x1 = s.current.pos[0];
  await hand.press(1, await centre(page, 'rightBtn'));
  await frames(page, 40);
  s = await snapshot(page);
  await hand.lift(1);
  check(s.current.pos[0] - x1 >= 3, 'holding right moves it back', `${x1} -> ${s.current.pos[0]}`);

  // Two fingers: one holds the down button while the other turns the piece.
  s = await snapshot(page);
  while (isSquare(s.current)) {
    await tap(page, hand, 'dropBtn');
    s = await nextPiece(page, s);
  }
  const held = s;
  await hand.press(1, await centre(page, 'downBtn'));
  await frames(page, 2);
  await hand.press(2, await centre(page, 'rotateBtn'));
  await frames(page, 2);
  s = await snapshot(page);
  await hand.lift(2);
  await hand.lift(1);
  // Four frames are too few for the piece to land from where it starts: it is still the same one.
  const samePiece = s.current && s.current.type === held.current.type;
  check(samePiece && shapeOf(s.current) !== shapeOf(held.current), 'a second finger turns the piece while the first holds down');
  check(samePiece && held.current.pos[1] - s.current.pos[1] >= 2, 'holding down makes the piece fall faster', `row ${held.current.pos[1]} -> ${s.current && s.current.pos[1]}`);

  let played = await playFor(page, hand, (s) => s.lines >= 2);
  s = played.s;
  check(s.lines >= 2 && s.score > 0, 'rows cleared by touch score points', `${s.lines} lines, ${s.score} points in ${played.pieces} pieces`);
  await shot('5-playing.png');

  // A hidden page (another app, another tab) gets no more frames: the game pauses and saves at once.
  const savesBefore = (await snapshot(page)).storeSaves;
  await setHidden(page, true);
  const hidden = await snapshot(page);
  check(hidden.state === 'PAUSED', 'hiding the page pauses the game', hidden.state);
  const hint = await ask(page, 'brickwell_web_find', 'Hint');
  check(hint && hint.text && !/\b(Esc|key|keys|Space)\b/i.test(hint.text), 'the pause card names no key on a phone', hint && hint.text);
  check(hidden.storeSaves > savesBefore, 'and saves the store right away', `${savesBefore} -> ${hidden.storeSaves} saves`);
  await page.waitForFunction((n) => Module.brickwellSavesWritten >= n, hidden.storeSaves, { timeout: STEP_TIMEOUT })
    .then(() => check(true, 'and the save reaches the browser\'s storage'), () => check(false, 'and the save reaches the browser\'s storage'));
  await setHidden(page, false);
  await tapWhenThere(page, hand, 'resumeBtn');
  await until(page, 'play again', (s) => s.state === 'PLAYING');
  check(await page.evaluate(() => Module.brickwellWakeLock) !== 'free', 'the page keeps the screen awake while the game runs', await page.evaluate(() => Module.brickwellWakeLock));

  // Game over, and a reload at once while IndexedDB is still busy: the best score is there, and
  // so is the game in the records with its replay.
  const busy = await holdIndexedDB(page);
  const score = (await pileUp(page, hand)).score;
  s = await reload(page);
  check(Number(s.prefs.high_score) === score, 'the best score is there after a reload at once on the game-over panel', `high_score = ${s.prefs.high_score}, score ${score}`);
  check(busy > 0 && JSON.stringify(s.records.history) === JSON.stringify([score]) && s.records.best.length === 1 && s.records.best[0].replay,
    'and the game is in the records with its replay, though IndexedDB was kept busy', `${busy} database(s) held, ${JSON.stringify(s.records)}`);
  await page.waitForFunction(() => Object.keys(localStorage).every((k) => !/^brickwell:(file|gone):/.test(k)), null, { timeout: STEP_TIMEOUT }).catch(() => {});
  const copies = await waitingCopies(page);
  check(copies.length === 0, 'once IndexedDB has the records, local storage keeps only the store', copies.join(' '));

  // A better game, and a reload 5 s after its end.
  await home(page, hand);
  await classicGame(page, hand);
  played = await playFor(page, hand, (s) => s.score > score);
  const better = (await pileUp(page, hand)).score;
  await frames(page, 60);
  await shot('6-game-over.png');
  await sleep(5000);
  s = await reload(page);
  check(better > score && Number(s.prefs.high_score) === better, 'the better score is there after a reload 5 s after the game', `high_score = ${s.prefs.high_score}, score ${better}`);
  await frames(page, 30);
  await shot('7-after-reload.png');

  // The records sheet, from home after the reload: its save button hands the best game's replay
  // to the browser as a download.
  await tapWhenThere(page, hand, 'recordsBtn');
  await until(page, 'the best game\'s save button', () => reachable(page, 'saveBtn1'));
  await frames(page, 30);
  await shot('7-records.png');
  const downloading = page.waitForEvent('download', { timeout: STEP_TIMEOUT }).catch(() => null);
  await tap(page, hand, 'saveBtn1');
  const download = await downloading;
  let replay = null;
  try {
    replay = JSON.parse(fs.readFileSync(await download.path(), 'utf8'));
  } catch (e) {
    replay = null;
  }
  check(download && /^brickwell-replay-\d+-points-[\d-]+\.json$/.test(download.suggestedFilename()),
    'the save button on the records sheet downloads a replay file', download && download.suggestedFilename());
  check(replay && replay.format === 'brickwell-replay' && replay.game && replay.game.score === better,
    'the file is the replay of the best game', replay && `${replay.format}, ${replay.game && replay.game.score} points`);
  await tap(page, hand, 'recordsCloseBtn');

  // On its side in a game: the card covers it and the game pauses; turned back, the pause card.
  await home(page, hand);
  await classicGame(page, hand);
  await page.setViewportSize(SIDEWAYS);
  await frames(page, 10);
  s = await snapshot(page);
  const card = await page.evaluate(() => !document.getElementById('turn').hidden);
  check(card && s.state === 'PAUSED', 'a phone turned on its side in a game shows the card and pauses the game', `card ${card}, ${s.state}`);
  await shot('8-sideways.png');
  await page.setViewportSize(PHONE);
  await frames(page, 10);
  s = await snapshot(page);
  check(!(await page.evaluate(() => !document.getElementById('turn').hidden)) && s.state === 'PAUSED' && await reachable(page, 'resumeBtn'),
    'turned back, the game waits on its pause card', s.state);

  // The network cut: the second start comes from the service worker's copy, and plays.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await server.stop();
  s = await reload(page);
  check(s.scene === 0 && Number(s.prefs.high_score) === better, 'with the network cut, the game starts again with its records', `high_score = ${s.prefs.high_score}`);
  await home(page, hand);
  await classicGame(page, hand);
  played = await playFor(page, hand, (s) => s.lines >= 1);
  check(played.s.lines >= 1, 'and plays', `${played.s.lines} lines`);
  check(problems.filter((p) => !/ERR_CONNECTION_REFUSED|Failed to load resource/.test(p)).length === 0, 'no errors on the page', problems.slice(0, 3).join(' | '));
  return { context, page, portraitPlay };
}

async function setHidden(page, hidden) {
  await page.evaluate((hidden) => {
    Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
    Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// A new build served where the old one was: the page takes it at the next load, the old build's
// cache goes, and the records stay.
async function newBuild(page, port, names) {
  const next = fs.mkdtempSync(path.join(os.tmpdir(), 'brickwell-next-'));
  fs.cpSync(site, next, { recursive: true });
  const js = names.find((n) => n.endsWith('.js'));
  const renamed = js.replace(/\.[0-9a-f]{12}\./, '.00000000abcd.');
  fs.writeFileSync(path.join(next, renamed), fs.readFileSync(path.join(site, js)).toString() + '\n// the next build\n');
  for (const f of fs.readdirSync(next).filter((f) => f.startsWith(js))) fs.unlinkSync(path.join(next, f));
  for (const f of ['index.html', 'sw.js']) {
    const text = fs.readFileSync(path.join(next, f), 'utf8').split(js).join(renamed).replace(/"[0-9a-f]{16}"/, '"00000000000next0"');
    fs.writeFileSync(path.join(next, f), text);
    for (const z of ['.gz', '.br']) fs.rmSync(path.join(next, f + z), { force: true });
  }
  const server = await serve(next, port);
  try {
    const best = (await snapshot(page)).prefs.high_score;
    await page.evaluate(() => navigator.serviceWorker.ready);
    const s = await reload(page);
    const build = await page.evaluate(() => Module.brickwellBuild);
    check(build === '00000000000next0' && Number(s.prefs.high_score) === Number(best), 'a new build served is the one that starts, with the records', `${build}, high_score = ${s.prefs.high_score}`);
    await page.waitForFunction(async () => {
      const keys = await caches.keys();
      return keys.length === 1 && keys[0] === 'brickwell-00000000000next0';
    }, null, { timeout: STEP_TIMEOUT }).then(() => check(true, 'and its service worker replaces the old build\'s copy'),
      async () => check(false, 'and its service worker replaces the old build\'s copy', JSON.stringify(await page.evaluate(() => caches.keys()))));
  } finally {
    await server.stop();
    fs.rmSync(next, { recursive: true, force: true });
  }
}

// A start on its side: the card, with the canvas at its upright size under it; turned upright,
// the layout of a portrait start.
async function sidewaysStart(browser, url, portraitPlay) {
  const { context, page, problems } = await newPhone(browser, SIDEWAYS);
  await page.goto(url);
  await started(page);
  await until(page, 'the home screen', (s) => s.scene === 0);
  await frames(page, 20);
  const seen = await page.evaluate(() => {
    const b = Module.canvas.getBoundingClientRect();
    return { card: !document.getElementById('turn').hidden, width: b.width, height: b.height };
  });
  check(seen.card && seen.width === PHONE.width && seen.height === PHONE.height, 'a start on its side shows the card over an upright game', JSON.stringify(seen));
  await screenshot(page, '9-sideways-start.png');
  await page.setViewportSize(PHONE);
  await frames(page, 20);
  const box = (r) => r && JSON.stringify([r.x, r.y, r.w, r.h]);
  const upright = await ask(page, 'brickwell_web_find', 'playBtn');
  check(upright && box(upright) === box(portraitPlay), 'turned upright, the home screen is laid out as at a portrait start', `${box(upright)} vs ${box(portraitPlay)}`);
  check(problems.length === 0, 'no errors on the page on its side', problems.slice(0, 3).join(' | '));
  await context.close();
}

// The browser killed 3 s after a game, and again as soon as the page says a game's records
// reached IndexedDB: the best score and both games are there when it starts again.
async function killed(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brickwell-profile-'));
  const launch = async () => {
    const { child, browser, page, cdp } = await launchPhone(profile, PHONE, ['--autoplay-policy=no-user-gesture-required']);
    return { child, browser, page, hand: fingers(cdp) };
  };
  let b = null;
  try {
    b = await launch();
    trace('launched');
    await b.page.goto(url);
    await started(b.page);
    trace('started');
    await home(b.page, b.hand);
    await classicGame(b.page, b.hand);
    trace('playing');
    await playFor(b.page, b.hand, (s) => s.score > 0);
    const score = (await pileUp(b.page, b.hand)).score;
    trace(`game over, score ${score}`);
    await sleep(3000);
    process.kill(-b.child.pid, 'SIGKILL');
    await new Promise((r) => (b.child.exitCode !== null ? r() : b.child.once('exit', r)));
    b = await launch();
    await b.page.goto(url);
    await started(b.page);
    let s = await until(b.page, 'the home screen', (s) => s.scene === 0);
    check(score > 0 && Number(s.prefs.high_score) === score, 'the best score is there after the browser was killed 3 s after the game', `high_score = ${s.prefs.high_score}, score ${score}`);
    check(JSON.stringify(s.records.history) === JSON.stringify([score]), 'and the game is in the records', JSON.stringify(s.records));

    // A game that beats nothing, and the browser killed as soon as its records are written.
    await home(b.page, b.hand);
    await classicGame(b.page, b.hand);
    const asked = await b.page.evaluate(() => Module.brickwellFilesAsked);
    const second = (await pileUp(b.page, b.hand)).score;
    const written = await recordsWritten(b.page, asked);
    trace(`game over, score ${second}, records written: ${written}`);
    process.kill(-b.child.pid, 'SIGKILL');
    await new Promise((r) => (b.child.exitCode !== null ? r() : b.child.once('exit', r)));
    b = await launch();
    await b.page.goto(url);
    await started(b.page);
    s = await until(b.page, 'the home screen', (s) => s.scene === 0);
    check(written && JSON.stringify(s.records.history) === JSON.stringify([score, second]),
      'a game is in the records after the browser was killed as soon as the page wrote them', `${written ? '' : 'never written; '}${JSON.stringify(s.records)}`);
    await home(b.page, b.hand);
    await tapWhenThere(b.page, b.hand, 'recordsBtn');
    await until(b.page, 'the records sheet', async () => (await ask(b.page, 'brickwell_web_find', 'bestRow2')) !== null);
    const rows = [];
    for (const row of ['bestRow1', 'bestRow2']) rows.push(await ask(b.page, 'brickwell_web_find', row));
    const top = await ask(b.page, 'brickwell_web_find', 'score');
    check(top && Number(top.text) === Math.max(score, second) && rows.every((r) => r !== null), 'the records sheet lists both games, the best first', top && top.text);
    await b.browser.close();
  } finally {
    if (b && b.child.exitCode === null) {
      try { process.kill(-b.child.pid, 'SIGKILL'); } catch (e) { /* gone already */ }
    }
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) throw new Error(`no index.html in ${site}: build it with scripts/web-build`);
  fs.mkdirSync(shots, { recursive: true });
  let server = await serve(site);
  const names = await checkServer(server.url);
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    args: ['--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    if (process.env.BRICKWELL_WEB_TEST_TRACE === 'killed') {
      await killed(server.url);
      return;
    }
    await overPhoneNetwork(browser, server.url);
    const { page, portraitPlay } = await play(browser, server.url, server, names);
    await sidewaysStart(browser, (server = await serve(site, server.port)).url, portraitPlay);
    await server.stop();
    await newBuild(page, server.port, names);
    server = await serve(site);
    await killed(server.url);
  } finally {
    await browser.close();
    await server.stop().catch(() => {});
  }
  console.log(`# screenshots in ${shots}`);
}

main()
  .catch((e) => check(false, 'the browser test ran to its end', e.stack || e.message))
  .finally(() => {
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed > 0 ? 1 : 0);
  });
