// Chromium's adapter: Debian's chromium, headless, through puppeteer-core (CDP); CHROMIUM may
// name it.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

import { programPath } from './engine_common.mjs';
import { puppeteerPage } from './puppeteer_page.mjs';

// SwiftShader's WebGL needs both flags, or Chromium logs a deprecation error and read-back
// stalls. The machine's network may be closed: nothing starts that would reach out. The
// sandbox cannot run as root, so only root goes without it.
function chromiumArguments(profile) {
  const args = [
    '--headless', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--force-device-scale-factor=1',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
  }
  return args;
}

// Chromium's own touch input, in one DevTools session from the first touch to the last: it also
// cancels a touch, as the browser does when a call comes in, say.
function chromiumTouch() {
  const types = { start: 'touchStart', move: 'touchMove', end: 'touchEnd', cancel: 'touchCancel' };
  let session = null;
  return async (page, phase, point) => {
    session ??= await page.createCDPSession();
    await session.send('Input.dispatchTouchEvent', { type: types[phase], touchPoints: point ? [point] : [] });
  };
}

export async function openChromium(options, state) {
  state.profile = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'chromium-profile.'));
  const browser = await puppeteer.launch({
    executablePath: programPath('CHROMIUM', 'chromium', 'chromium'),
    args: chromiumArguments(state.profile).concat(options.webgl ? [] : ['--disable-webgl']),
    headless: true,
    pipe: true,
  });
  return puppeteerPage(browser, options, state, { touch: chromiumTouch(), scriptsOff: true });
}
