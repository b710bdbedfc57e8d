// CPU of headless Chromium (all its processes, from /proc) over 20 s: an empty page, an empty page
// whose script asks for every display refresh over a phone-sized canvas (what a game loop on the
// refreshes costs the browser by itself), and the game's home screen with its notice up. Phone
// viewport (390x844 at 3x, touch). Run from the checkout after scripts/web-build:
//   node web/test/idle-figures.mjs [SITE_DIR, default build-web]
// Prints one line per measure, with the share of each kind of process and the frames the game ran.
import { spawn } from 'child_process';
import fs from 'fs';
import os from 'os';
import path from 'path';
import { launchPhone } from './phone-browser.mjs';

const site = path.resolve(process.argv[2] || 'build-web');
const PORT = 8700 + Math.floor(Math.random() * 200);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const TICK = 100;  // clock ticks a second in /proc

// CPU seconds of every process in the group, by Chromium's process type.
function cpu(group) {
  const by = {};
  let total = 0;
  for (const pid of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(f[2]) !== group) continue;
      const ticks = Number(f[11]) + Number(f[12]);
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = (cmd.match(/--type=([a-z-]+)/) || [, 'browser'])[1];
      const sub = (cmd.match(/--utility-sub-type=([a-zA-Z]+)/) || [, ''])[1];
      const kind = sub ? `${type}:${sub}` : type;
      by[kind] = (by[kind] || 0) + ticks / TICK;
      total += ticks / TICK;
    } catch (e) { /* gone meanwhile */ }
  }
  return { total, by };
}

async function measure(what, url, prepare) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brickwell-idle-'));
  const { child, page } = await launchPhone(profile, { width: 390, height: 844 });
  await page.goto(url);
  if (prepare) await prepare(page);
  await sleep(5000);
  const frame = () => page.evaluate(() => (window.Module && Module._brickwell_web_snapshot
    ? JSON.parse(UTF8ToString(Module._brickwell_web_snapshot())).frame : null));
  const f0 = await frame(), c0 = cpu(child.pid), t0 = Date.now();
  await sleep(20000);
  const f1 = await frame(), c1 = cpu(child.pid), seconds = (Date.now() - t0) / 1000;
  process.kill(-child.pid, 'SIGKILL');
  fs.rmSync(profile, { recursive: true, force: true });
  const share = (a, b) => (100 * (a - b) / seconds).toFixed(2);
  const parts = Object.keys(c1.by).map((k) => `${k} ${share(c1.by[k], c0.by[k] || 0)} %`).join(', ');
  console.log(`${what}: ${share(c1.total, c0.total)} % of a core (${parts})${f0 === null ? '' : `; ${f1 - f0} frames in ${seconds.toFixed(0)} s`}`);
}

const server = spawn('python3', [path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'serve.py'), site],
  { env: { ...process.env, BRICKWELL_WEB_PORT: String(PORT) }, stdio: 'ignore' });
await sleep(1500);
try {
  await measure('an empty page', 'about:blank');
  await measure('an empty page on every refresh', 'about:blank', (page) => page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 1170;
    c.height = 2532;
    c.style.width = '100vw';
    document.body.appendChild(c);
    c.getContext('webgl');
    const f = () => requestAnimationFrame(f);
    f();
  }));
  await measure('the game\'s home screen', `http://127.0.0.1:${PORT}/`, (page) => page.waitForFunction(
    () => window.Module && Module.brickwellFirstFrameMs !== undefined, null, { timeout: 60000 }));
} finally {
  server.kill();
}
process.exit(0);
