// Draws the page's icons from packaging/brickwell.svg in headless Chromium (run by hand when the
// icon changes; the PNGs are kept in the repository): 192 and 512 pixels as the icon stands, and
// a 512-pixel one for masks, filled to the edges with the icon's night sky and its picture in the
// middle four fifths, the part every mask shape keeps.
// Usage: node web/icons/make-icons.mjs   (needs web/test's playwright-core)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '../test/node_modules/playwright-core/index.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const svg = fs.readFileSync(path.join(here, '..', '..', 'packaging', 'brickwell.svg'), 'utf8');
const uri = 'data:image/svg+xml;base64,' + Buffer.from(svg).toString('base64');
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium' });
const page = await browser.newPage();
const draw = async (size, file, maskable) => {
  await page.setViewportSize({ width: size, height: size });
  const body = maskable
    ? `<div style="width:${size}px;height:${size}px;background:linear-gradient(#26305a,#141a33);display:flex;align-items:center;justify-content:center"><img src="${uri}" style="width:${size * 0.8}px;height:${size * 0.8}px"></div>`
    : `<img src="${uri}" style="width:${size}px;height:${size}px;display:block">`;
  await page.setContent(`<html><body style="margin:0;background:transparent">${body}</body></html>`);
  await page.screenshot({ path: path.join(here, file), omitBackground: true });
};
await draw(192, 'icon-192.png', false);
await draw(512, 'icon-512.png', false);
await draw(512, 'icon-maskable-512.png', true);
await browser.close();
