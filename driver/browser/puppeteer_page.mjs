// The page calls (engine_common.mjs) over puppeteer's page, for Chromium and Firefox.
import { decodePng } from './png.mjs';
import { emulationNote } from './engine_common.mjs';
import { failedRequestLines, failureOf } from './request_failures.mjs';

// A browser closes within a second or two; a Firefox left running after a test run was seen,
// so the close is bounded.
const closeWaitMs = 10000;

// puppeteer's page, for Chromium and Firefox; `touch` is the engine's own. JavaScript goes off
// through the page only where `scriptsOff` says so.
export async function puppeteerPage(browser, options, state, { touch, scriptsOff }) {
  const page = await browser.newPage();
  await page.setViewport(options.viewport);
  if (!options.javascript && scriptsOff) {
    await page.setJavaScriptEnabled(false);
  }
  page.on('console', message => {
    const text = message.text();
    state.console.push(`${message.type()}: ${text}`);
    if (message.type() === 'error' && !emulationNote.test(text)) {
      state.stderr.push(text);
    }
  });
  page.on('pageerror', error => state.stderr.push(`page error: ${error.message}`));
  // Weighed when the errors are asked for, once the page has its timing entries
  // (request_failures.mjs).
  const failures = [];
  page.on('requestfailed', request => failures.push(failureOf(request)));
  const buttons = { 1: 'left', 2: 'middle', 3: 'right' };
  return {
    // Loading goes on while the driver polls `shown`.
    open: async url => {
      page.goto(url).catch(error => state.stderr.push(`page did not load: ${error.message}`));
    },
    evaluate: (code, ...args) => page.evaluate(code, ...args),
    screenshot: async box =>
      decodePng(Buffer.from(await page.screenshot({ type: 'png', clip: box, captureBeyondViewport: false }))),
    press: async (name, shift) => {
      if (shift) {
        await page.keyboard.down('Shift');
      }
      await page.keyboard.press(name);
      if (shift) {
        await page.keyboard.up('Shift');
      }
    },
    move: (x, y) => page.mouse.move(x, y),
    button: (number, direction) => page.mouse[direction]({ button: buttons[number] }),
    wheel: deltaY => page.mouse.wheel({ deltaY }),
    touch: (phase, point) => touch(page, phase, point),
    resize: (width, height) => page.setViewport({ ...options.viewport, width, height }),
    errors: async () => state.stderr.concat(await failedRequestLines(page, failures)),
    console: async () => state.console,
    // puppeteer starts the browser in a session of its own, which the end of a test run does
    // not reach: one that does not close in time is killed.
    close: async () => {
      const late = setTimeout(() => browser.process()?.kill('SIGKILL'), closeWaitMs);
      await browser.close().catch(() => browser.process()?.kill('SIGKILL'));
      clearTimeout(late);
    },
    kill: () => browser.process()?.kill('SIGKILL'),
  };
}
