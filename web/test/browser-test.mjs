// Plays the web build in headless Chromium the way a person plays it on a phone: loads the page at
// a phone's size, taps through the home screen into a classic game, plays it with fingers on the
// on-screen buttons (held presses, two fingers at once), takes screenshots, reloads the page and
// finds the high score still there.
//
// Usage: node web/test/browser-test.mjs [--site DIR] [--shots DIR]
// The site defaults to build-web/, the screenshots go to build/web-test/. The browser is
// $CHROMIUM or /usr/bin/chromium. Prints one line per check and "N passed, N failed".
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 && process.argv[i + 1] ? path.resolve(process.argv[i + 1]) : fallback;
};
const site = option('--site', path.join(root, 'build-web'));
const shots = option('--shots', path.join(root, 'build', 'web-test'));
const PHONE = { width: 390, height: 844 };
const STEP_TIMEOUT = 30000;

let passed = 0, failed = 0;
function check(ok, what, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'FAILED'} - ${what}${detail === undefined ? '' : ` (${detail})`}`);
  return ok;
}

// A static server on 127.0.0.1 that counts the bytes it sends of each file.
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
const sent = {};
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
  const file = path.join(site, name);
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  const body = fs.readFileSync(file);
  sent[name] = (sent[name] || 0) + body.length;
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
  res.end(body);
});

async function main() {
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data'])
    if (!fs.existsSync(path.join(site, f))) throw new Error(`no ${f} in ${site}: build it with scripts/web-build`);
  fs.mkdirSync(shots, { recursive: true });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;

  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const context = await browser.newContext({ viewport: PHONE, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
    const cdp = await context.newCDPSession(page);
    await play(page, cdp, url, problems);
  } finally {
    await browser.close();
    server.close();
  }
}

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
const frames = async (page, n) => {
  const start = (await snapshot(page)).frame;
  return until(page, `${n} frames`, (s) => s.frame >= start + n);
};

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

// The centre of a named object, in page coordinates; null when it is not on screen.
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

// The current piece's cells, moved so their lowest, leftmost corner is at 0,0: its shape.
const shapeOf = (piece) => {
  const x0 = Math.min(...piece.cells.map((c) => c[0])), y0 = Math.min(...piece.cells.map((c) => c[1]));
  return piece.cells.map((c) => `${c[0] - x0},${c[1] - y0}`).sort().join(' ');
};
const isSquare = (piece) => shapeOf(piece) === '0,0 0,1 1,0 1,1';

// Waits for the next piece after a drop: a new piece near the top of the well, or the game's end.
const nextPiece = (page, before) =>
  until(page, 'the next piece', (s) => s.state !== 'PLAYING' || (s.current && s.current.pos[1] > before.current.pos[1] - 1 && s.frame > before.frame + 2 && JSON.stringify(s.board) !== JSON.stringify(before.board)));

async function play(page, cdp, url, problems) {
  const hand = fingers(cdp);
  const shot = (name) => page.screenshot({ path: path.join(shots, name) });

  // Loading: sizes and the time to the first frame.
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.brickwellFirstFrameMs !== undefined, null, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => Module.brickwellFirstFrameMs);
  const kib = (n) => (n / 1024).toFixed(0);
  console.log(`# download: wasm ${kib(sent['index.wasm'])} KiB, js ${kib(sent['index.js'])} KiB, data ${kib(sent['index.data'])} KiB, html ${kib(sent['index.html'])} KiB`);
  console.log(`# first frame ${firstFrame.toFixed(0)} ms after navigation (${Date.now() - started} ms by the test's clock)`);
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

  // Home screen into a classic game: past the first launch's notice if it shows, the classic
  // mode, the first difficulty.
  let s = await until(page, 'the home screen', (s) => s.scene === 0);
  await frames(page, 30);
  await shot('1-home.png');
  const route = [['privacyOkBtn'], ['classicBtn'], ['diffBtn1', 'playBtn']];
  let firstTouch = true, heldBack = false;
  for (const step of route) {
    const name = await until(page, `one of ${step.join(', ')}`, async (s) => {
      for (const n of step) if (await reachable(page, n)) return true;
      return step[0] === 'privacyOkBtn' && s.frame > 0;
    }).then(async () => {
      for (const n of step) if (await reachable(page, n)) return n;
      return null;
    });
    if (!name) continue;
    await tap(page, hand, name);
    const sound = await page.evaluate(() => Module.SDL2.audioContext.state);
    if (heldBack) {
      heldBack = false;
      check(sound === 'running', 'held-back sound starts again on a touch', sound);
    }
    if (firstTouch) {
      firstTouch = false;
      check(sound === 'running', 'sound is running after the first touch', sound);
      // Held back by the browser (as a phone does until a gesture counts), it starts again on a touch.
      await page.evaluate(() => Module.SDL2.audioContext.suspend());
      heldBack = true;
    }
    if (name === 'classicBtn') {
      await frames(page, 20);
      await shot('2-difficulty.png');
    }
  }
  s = await until(page, 'a classic game', (s) => s.scene === 2 && s.state === 'PLAYING' && s.current);
  check(s.mode === 0, 'a classic game started by touch');
  await frames(page, 30);
  await shot('3-game.png');
  // A first game may open with a word on the controls over the well: a tap there starts play.
  for (let i = 0; i < 3 && !(await reachable(page, 'leftBtn') && await reachable(page, 'dropBtn')); i++) {
    await hand.press(1, { x: PHONE.width * 0.35, y: PHONE.height * 0.3 });
    await frames(page, 2);
    await hand.lift(1);
    await frames(page, 20);
  }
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
  const before = s;
  await hand.press(1, await centre(page, 'downBtn'));
  await frames(page, 2);
  await hand.press(2, await centre(page, 'rotateBtn'));
  await frames(page, 2);
  s = await snapshot(page);
  await hand.lift(2);
  await hand.lift(1);
  // Four frames are too few for the piece to land from where it starts: it is still the same one.
  const samePiece = s.current && s.current.type === before.current.type;
  check(samePiece && shapeOf(s.current) !== shapeOf(before.current), 'a second finger turns the piece while the first holds down');
  check(samePiece && before.current.pos[1] - s.current.pos[1] >= 2, 'holding down makes the piece fall faster', `row ${before.current.pos[1]} -> ${s.current && s.current.pos[1]}`);
  await shot('4-two-fingers.png');

  // Play for lines: the game's own player says where each piece goes; the buttons get it there.
  let pieces = 0;
  s = await snapshot(page);
  while (s.state === 'PLAYING' && s.lines < 2 && pieces < 60) {
    const plan = await ask(page, 'brickwell_web_plan');
    if (!plan) {
      s = await frames(page, 2);
      continue;
    }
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
  check(s.lines >= 2 && s.score > 0, 'rows cleared by touch score points', `${s.lines} lines, ${s.score} points in ${pieces} pieces`);
  await shot('5-playing.png');

  // Then let the pieces pile up to the top.
  const score = s.score;
  for (let i = 0; i < 60 && s.state === 'PLAYING'; i++) {
    await tap(page, hand, 'dropBtn');
    s = await nextPiece(page, s);
  }
  s = await until(page, 'the end of the game', (s) => s.state === 'ENDGAME');
  await frames(page, 90);
  await shot('6-game-over.png');
  const records = (await snapshot(page)).prefs;
  const bestKey = Object.keys(records).find((k) => /best|high/i.test(k) && /score/i.test(k));
  check(bestKey && Number(records[bestKey]) === score, 'the game keeps the score as its best', `${bestKey} = ${bestKey && records[bestKey]}, score ${score}`);

  // Back to the menu, as a person would; the store is saved there and reaches the browser.
  await until(page, 'the menu button on the result', async () => reachable(page, 'endMenuBtn'));
  await tap(page, hand, 'endMenuBtn');
  s = await until(page, 'the home screen', (s) => s.scene === 0);
  await page.waitForFunction((n) => Module.brickwellSavesWritten >= n, (await snapshot(page)).storeSaves, { timeout: STEP_TIMEOUT });

  // A reload starts the game afresh from the browser's storage.
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.brickwellFirstFrameMs !== undefined, null, { timeout: 60000 });
  const again = await until(page, 'the home screen after the reload', (s) => s.scene === 0);
  check(bestKey && Number(again.prefs[bestKey]) === score, 'the high score is still there after a reload', `${bestKey} = ${bestKey && again.prefs[bestKey]}`);
  await frames(page, 30);
  await shot('7-after-reload.png');

  // A page that is hidden (another app, another tab) gets no more frames: the game saves at once.
  const savesBefore = (await snapshot(page)).storeSaves;
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const hidden = await snapshot(page);
  check(hidden.storeSaves > savesBefore, 'hiding the page saves the store right away', `${savesBefore} -> ${hidden.storeSaves} saves`);
  await page.waitForFunction((n) => Module.brickwellSavesWritten >= n, hidden.storeSaves, { timeout: STEP_TIMEOUT })
    .then(() => check(true, 'and the save reaches the browser\'s storage'), () => check(false, 'and the save reaches the browser\'s storage'));

  check(problems.length === 0, 'no errors on the page', problems.slice(0, 3).join(' | '));
  console.log(`# screenshots in ${shots}`);
}

main()
  .catch((e) => check(false, 'the browser test ran to its end', e.message))
  .finally(() => {
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed > 0 ? 1 : 0);
  });
