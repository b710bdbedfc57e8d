// Headless Chromium started on its own profile and driven over its DevTools port, its page the
// size of a phone (CSS pixels, at 3x) with touch. The browser test's visits that kill the browser
// and the idle figures start it this way; the rest of the browser test uses Playwright's own launch.
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

// Resolves to the browser's process (in a group of its own, so that it can be killed whole), the
// connection, its page and that page's DevTools session.
export async function launchPhone(profile, size, args = []) {
  const child = spawn(CHROMIUM, [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []), '--headless=new',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--no-first-run', '--enable-unsafe-swiftshader', ...args,
    'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  const ws = await new Promise((resolve, reject) => {
    let err = '';
    child.stderr.on('data', (d) => {
      err += d;
      const m = err.match(/DevTools listening on (ws:\/\/\S+)/);
      if (m) resolve(m[1]);
    });
    child.once('exit', (code) => reject(new Error(`chromium ended (${code}): ${err.slice(-400)}`)));
  });
  const browser = await chromium.connectOverCDP(ws);
  const page = browser.contexts()[0].pages()[0] || await browser.contexts()[0].newPage();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: size.width, height: size.height, deviceScaleFactor: 3, mobile: true });
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  return { child, browser, page, cdp };
}
