// Firefox's adapter: Debian's firefox-esr, headless, through puppeteer-core (WebDriver BiDi);
// FIREFOX may name it. Its WebGL needs DISPLAY: an X server, though no window opens there.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

import { cannot, needDisplay, programPath } from './engine_common.mjs';
import { puppeteerPage } from './puppeteer_page.mjs';

// Firefox asks for nothing on the network either: no updates, telemetry or captive portal.
const firefoxPreferences = {
  'app.update.enabled': false,
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'toolkit.telemetry.enabled': false,
};

// Firefox's touch, as WebDriver BiDi's touch pointer: BiDi has no action that cancels a touch.
async function firefoxTouch(page, phase, point) {
  if (phase === 'start') {
    await page.touchscreen.touchStart(point.x, point.y);
  } else if (phase === 'move') {
    await page.touchscreen.touchMove(point.x, point.y);
  } else if (phase === 'end') {
    await page.touchscreen.touchEnd();
  } else {
    throw cannot('firefox', 'cancel a touch: WebDriver BiDi has no action for it');
  }
}

// Its viewport over BiDi has no touch or mobile layout of its own: a phone's touch is
// Firefox's touch events turned on. JavaScript and WebGL go off by its preferences (BiDi
// cannot turn scripts off), and the driver's own scripts still run.
export async function openFirefox(options, state) {
  needDisplay();
  state.profile = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'firefox-profile.'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: programPath('FIREFOX', 'firefox-esr', 'firefox-esr'),
    userDataDir: state.profile,
    extraPrefsFirefox: {
      ...firefoxPreferences,
      'webgl.disabled': !options.webgl,
      'javascript.enabled': options.javascript,
      ...(options.viewport.hasTouch ? { 'dom.w3c_touch_events.enabled': 1 } : {}),
    },
    headless: true,
  });
  return puppeteerPage(browser, options, state, { touch: firefoxTouch, scriptsOff: false });
}
