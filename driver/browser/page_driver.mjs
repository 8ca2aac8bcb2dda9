// The browser half of the viewer driver's browser back end (driver/browser_backend.cpp):
// serves the browser build's site/ on 127.0.0.1, opens it in one browser engine and answers one
// command a line on standard input with one line on standard output. Replies start with "ok" or
// "error"; nothing else is written to standard output. What an engine cannot do at all is
// answered "error ENGINE cannot ...".
// Usage: node page_driver.mjs [ENGINE]   ENGINE: chromium (the default), firefox or webkit
//   chromium  Debian's chromium, headless, through puppeteer-core (CDP); CHROMIUM may name it
//   firefox   Debian's firefox-esr, headless, through puppeteer-core (WebDriver BiDi); FIREFOX
//             may name it. Its WebGL needs DISPLAY: an X server, though no window opens there
//   webkit    WebKitGTK's MiniBrowser through WebKitWebDriver (webdriver.mjs), in a real window
//             on DISPLAY's X server; MINIBROWSER and WEBKIT_WEBDRIVER may name them
// Commands:
//   option NAME [ARG...]   before start: how the page is opened. "phone": a phone's 390 x 844
//                          viewport with touch; "viewport W H": a window of that size;
//                          "no-webgl": the browser with WebGL turned off; "no-javascript"
//   start SITE             serve SITE and open its page (returns once the page is loading)
//   loaded                 waits until the page has loaded (its load event), then "ok"
//   resize W H             the window W x H CSS pixels from now on, touch and all kept
//   shown                  "ok yes" once the first frame is drawn and not all black, else "ok no"
//   key NAME [shift]       a key press and release; NAME is an X keysym name ("p", "Escape")
//   move X Y               the pointer to drawing-area pixel (X, Y)
//   button N down|up       mouse button N: 1 left, 2 middle, 3 right
//   wheel DY               one wheel notch over the pointer (DY < 0 up); "ok SCROLLY": how far
//                          the page is scrolled then
//   touch start|move X Y   one finger on drawing-area pixel (X, Y) of the page's canvas box
//   touch end|cancel       the finger lifts, or the browser cancels its touch
//   control NAME           presses the page's control NAME (slide, camera, end): a tap with a
//                          phone's touch, a click otherwise
//   mousecalls             "ok CALLS": the viewer's mouse callback calls since the last asking,
//                          "BUTTON STATE X Y" joined by commas (the first asking starts counting)
//   grab                   "ok W H BASE64" with the canvas's pixels, RGB rows from the top
//   geometry               "ok X Y W H": the canvas in the page
//   poll                   "ok running", "ok exit N" (Module.onExit) or "ok abort" (the runtime
//                          aborted: a failed renderer check)
//   errors                 "ok BASE64": what the viewer wrote on standard error, and page errors
//   console                "ok BASE64": every console line of the page, "LEVEL: TEXT", of any
//                          level
//   page                   "ok NAME=VALUE ...": what the page shows (see pageFacts)
//   loadtime               "ok MS": from opening the page to its first drawn frame
//   framerate MS           "ok FPS": frames the page drew per second over the next MS ms
//   glerror                leaves an error in the page's WebGL context, as a renderer fault
//                          would, for the viewer's next renderer check to find
//   stop                   closes the browser and the server; "ok", then this process ends
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { createInterface } from 'node:readline';
import puppeteer from 'puppeteer-core';

import { startServer } from '../../web/serve-web.mjs';
import { decodePng } from './png.mjs';
import { startSession } from './webdriver.mjs';

// Emscripten's own notes about its GL emulation, written on standard error at every start.
const emulationNote = /^WARNING: using emscripten GL (emulation|immediate mode emulation)/;

const engine = process.argv[2] ?? 'chromium';
const state = {
  browser: null, server: null, url: null, profile: null, stderr: [], console: [], canvas: null,
  options: {},
};

// What this engine cannot do at all: the command's reply says so, in words a test can skip on.
function cannot(what) {
  return Object.assign(new Error(`${engine} cannot ${what}`), { cannot: true });
}

// How the page is opened: the words of each `option` command, by name.
function option(words) {
  const known = { phone: 0, viewport: 2, 'no-webgl': 0, 'no-javascript': 0 };
  if (!(words[0] in known) || words.length !== known[words[0]] + 1) {
    return `error no page option ${words.join(' ')}`;
  }
  state.options[words[0]] = words.slice(1).map(Number);
  return 'ok';
}

// A phone held upright: its screen, in CSS pixels, with touch and a mobile browser's layout.
const phoneViewport = { width: 390, height: 844, hasTouch: true, isMobile: true };

// The options as each engine's opener takes them.
function launchOptions() {
  const [width, height] = state.options.viewport ?? [640, 720];
  return {
    viewport: state.options.phone ? phoneViewport : { width, height },
    webgl: !state.options['no-webgl'],
    javascript: !state.options['no-javascript'],
  };
}

// The first program of that name on PATH, or null.
function onPath(name) {
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    try {
      accessSync(join(folder, name), constants.X_OK);
      return join(folder, name);
    } catch {
      // not in this folder
    }
  }
  return null;
}

// puppeteer and WebDriver want full paths: the variable's, or the program on PATH.
function programPath(variable, name, install) {
  const path = process.env[variable] || onPath(name);
  if (!path) {
    throw new Error(`no ${name} on PATH (apt-get install ${install}), and ${variable} is not set`);
  }
  return path;
}

// WebGL outside Chromium draws through the X server's GL even when headless.
function needDisplay() {
  if (!process.env.DISPLAY) {
    throw new Error('its WebGL needs an X server, and DISPLAY is not set');
  }
}

// Recorded in the page itself before any of its scripts, for every engine: the input listeners
// added to the window and the canvas and not removed (what the page leaves behind after its end),
// and, for the engines whose console the driver cannot hear (WebKit's), what the page wrote to
// its console, console.error's lines and its uncaught errors apart.
function pageRecorder() {
  const record = { errors: [], console: [], listeners: new Map() };
  window.pageRecord = record;
  const text = value => (value instanceof Error ? value.message : String(value));
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const write = console[level].bind(console);
    console[level] = (...values) => {
      const line = values.map(text).join(' ');
      record.console.push(`${level}: ${line}`);
      if (level === 'error') {
        record.errors.push(line);
      }
      write(...values);
    };
  }
  window.addEventListener('error', event => {
    if (event.target !== window) {
      record.errors.push(`request failed: ${event.target.src || event.target.href}`);
    } else if (event.error?.name !== 'ExitStatus') {
      record.errors.push(`page error: ${event.message}`);
    }
  }, true);
  window.addEventListener('unhandledrejection',
    event => record.errors.push(`page error: ${text(event.reason)}`));
  // WebKit's automation releases a middle or right button as a mouseup of button 0 (with the
  // button still in `buttons`): told which button it lets go, the driver's release is put right
  // before the page's own listeners hear it.
  window.addEventListener('mouseup', event => {
    const button = record.release;
    record.release = undefined;
    if (!event.isTrusted || button === undefined || event.button === button) {
      return;
    }
    event.stopImmediatePropagation();
    const { clientX, clientY, screenX, screenY, ctrlKey, shiftKey, altKey, metaKey } = event;
    event.target.dispatchEvent(new MouseEvent('mouseup', {
      bubbles: true, cancelable: true, composed: true, view: window, button,
      buttons: event.buttons & ~[1, 4, 2][button],
      clientX, clientY, screenX, screenY, ctrlKey, shiftKey, altKey, metaKey,
    }));
  }, true);
  const { addEventListener: add, removeEventListener: remove } = EventTarget.prototype;
  const key = (type, options) =>
    `${type} ${typeof options === 'boolean' ? options : Boolean(options?.capture)}`;
  EventTarget.prototype.addEventListener = function (type, listener, options) {
    const held = record.listeners.get(this) ?? new Map();
    record.listeners.set(this, held);
    const same = held.get(key(type, options)) ?? new Set();
    held.set(key(type, options), same.add(listener));
    return add.call(this, type, listener, options);
  };
  EventTarget.prototype.removeEventListener = function (type, listener, options) {
    record.listeners.get(this)?.get(key(type, options))?.delete(listener);
    return remove.call(this, type, listener, options);
  };
}

// The site as serve-web.mjs serves it (its headers and bytes), behind a front that adds the
// recorder as a script of the page's own origin, the first in its head.
const recorderPath = '/page-recorder.js';

function pass(innerUrl, request, response, edit) {
  const asked = httpRequest(new URL(request.url, innerUrl), { method: request.method }, reply => {
    const chunks = [];
    reply.on('data', chunk => chunks.push(chunk));
    reply.on('end', () => {
      let body = Buffer.concat(chunks);
      const headers = { ...reply.headers };
      if (edit && reply.statusCode === 200) {
        body = Buffer.from(edit(body.toString('utf8')));
        headers['content-length'] = body.length;
      }
      response.writeHead(reply.statusCode, headers);
      response.end(body);
    });
  });
  asked.on('error', () => response.writeHead(502).end());
  asked.end();
}

async function startFront(site) {
  const { server: inner, url: innerUrl } = await startServer(site);
  const recorder = `(${pageRecorder})();\n`;
  const front = createServer((request, response) => {
    const path = new URL(request.url, innerUrl).pathname;
    if (path === recorderPath) {
      response.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8' });
      response.end(recorder);
    } else if (path === '/' || path === '/index.html') {
      pass(innerUrl, request, response,
        page => page.replace(/<head>/i, `$&<script src="${recorderPath}"></script>`));
    } else {
      pass(innerUrl, request, response);
    }
  });
  front.on('close', () => inner.close());
  return new Promise((resolve, reject) => {
    front.once('error', reject);
    front.listen(0, '127.0.0.1', () =>
      resolve({ server: front, url: `http://127.0.0.1:${front.address().port}/` }));
  });
}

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

// Each engine's page, as the calls the commands are built on:
//   open(url)              starts loading the page
//   evaluate(fn, ...args)  fn run in the page with args; its value (a promise's, once settled)
//   screenshot(box)        { width, height, rgb } of that box of the page, in CSS pixels
//   press(key, shift)      a key press and release, by puppeteer's key name
//   move(x, y)             the mouse pointer to (x, y) of the window, in CSS pixels
//   button(n, direction)   mouse button n (1 left, 2 middle, 3 right) 'down' or 'up'
//   wheel(deltaY)          one wheel turn at the pointer
//   touch(phase, point)    one finger: 'start' or 'move' to point { x, y }, 'end' or 'cancel'
//   resize(width, height)  the window's page width x height CSS pixels, touch and all kept
//   errors(), console()    what the page wrote on its console (its errors alone, or every line)
//   close()                closes the browser; kill() ends it at once, for a driver told to end
// Opening takes launchOptions(); an engine that cannot open the page so, or do a call, throws
// cannot(...).

// A browser closes within a second or two; a Firefox left running after a test run was seen,
// so the close is bounded.
const closeWaitMs = 10000;

// puppeteer's page, for Chromium and Firefox; `touch` is the engine's own. JavaScript goes off
// through the page only where `scriptsOff` says so.
async function puppeteerPage(browser, options, { touch, scriptsOff }) {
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
  page.on('requestfailed', request => state.stderr.push(`request failed: ${request.url()}`));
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
    errors: async () => state.stderr,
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

async function openChromium(options) {
  state.profile = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'chromium-profile.'));
  const browser = await puppeteer.launch({
    executablePath: programPath('CHROMIUM', 'chromium', 'chromium'),
    args: chromiumArguments(state.profile).concat(options.webgl ? [] : ['--disable-webgl']),
    headless: true,
    pipe: true,
  });
  return puppeteerPage(browser, options, { touch: chromiumTouch(), scriptsOff: true });
}

// Firefox's touch, as WebDriver BiDi's touch pointer: BiDi has no action that cancels a touch.
async function firefoxTouch(page, phase, point) {
  if (phase === 'start') {
    await page.touchscreen.touchStart(point.x, point.y);
  } else if (phase === 'move') {
    await page.touchscreen.touchMove(point.x, point.y);
  } else if (phase === 'end') {
    await page.touchscreen.touchEnd();
  } else {
    throw cannot('cancel a touch: WebDriver BiDi has no action for it');
  }
}

// Its viewport over BiDi has no touch or mobile layout of its own: a phone's touch is
// Firefox's touch events turned on. JavaScript and WebGL go off by its preferences (BiDi
// cannot turn scripts off), and the driver's own scripts still run.
async function openFirefox(options) {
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
  return puppeteerPage(browser, options, { touch: firefoxTouch, scriptsOff: false });
}

// MiniBrowser is no program on PATH: it lies among WebKitGTK's own files.
function miniBrowserPath() {
  if (process.env.MINIBROWSER) {
    return process.env.MINIBROWSER;
  }
  let files = '';
  try {
    files = execFileSync('dpkg', ['-L', 'libwebkit2gtk-4.1-0'], { encoding: 'utf8' });
  } catch {
    // not installed
  }
  const path = files.split('\n').find(file => file.endsWith('/MiniBrowser'));
  if (!path) {
    throw new Error('no MiniBrowser (apt-get install webkit2gtk-driver), and MINIBROWSER is not set');
  }
  return path;
}

// WebDriver keys: a letter or space as itself, the others as WebDriver's code points.
const webDriverKeys = { Escape: '\uE00C', Enter: '\uE007', Tab: '\uE004', Shift: '\uE008' };
const webDriverKey = key => webDriverKeys[key] ?? key;
// One pointer action gives a single mousemove whatever its duration: a move goes in steps.
const pointerSteps = 8;

// The window sized so that its page is width x height CSS pixels: the window's own bars come
// on top. MiniBrowser's window has a narrowest width, and no phone is that wide.
async function sizeWebKitPage(session, width, height) {
  const inner = () => session.execute('return [window.innerWidth, window.innerHeight];');
  await session.setWindowSize(width, height);
  const [innerWidth, innerHeight] = await inner();
  await session.setWindowSize(2 * width - innerWidth, 2 * height - innerHeight);
  const got = await inner();
  if (got[0] !== width || got[1] !== height) {
    throw cannot(`show a page of ${width} x ${height} CSS pixels: MiniBrowser's window gives ` +
      `${got[0]} x ${got[1]}`);
  }
}

// WebKitGTK's MiniBrowser through WebKitWebDriver, as the same calls as puppeteerPage's.
// JavaScript and WebGL go off by MiniBrowser's settings; WebDriver's scripts still run.
async function openWebKit(options) {
  needDisplay();
  const settings = [`--enable-webgl=${options.webgl}`, `--enable-javascript=${options.javascript}`];
  const session = await startSession(programPath('WEBKIT_WEBDRIVER', 'WebKitWebDriver', 'webkit2gtk-driver'), {
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: miniBrowserPath(), args: ['--automation', ...settings] },
  });
  try {
    await sizeWebKitPage(session, options.viewport.width, options.viewport.height);
  } catch (error) {
    await session.end();
    throw error;
  }
  const pointer = { x: 0, y: 0 };
  const mouse = actions => session.actions([
    { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }]);
  const recorded = async list => {
    const lines = await session.execute(`return window.pageRecord ? window.pageRecord.${list} : [];`);
    return lines ?? [];
  };
  return {
    open: url => session.goto(url),
    // A function and its arguments, as WebDriver's script body.
    evaluate: (code, ...args) =>
      session.execute(`return (${code}).apply(null, arguments);`, args),
    // An element screenshot of the canvas comes out partly black in a tall window: the page's
    // screenshot is cut to the canvas's box instead.
    screenshot: async box => {
      const page = decodePng(await session.screenshot());
      const width = Math.round(box.width), height = Math.round(box.height);
      const left = Math.round(box.x), top = Math.round(box.y);
      if (left + width > page.width || top + height > page.height) {
        throw new Error(`the canvas reaches past the screenshot (${page.width} x ${page.height})`);
      }
      const rgb = Buffer.alloc(width * height * 3);
      for (let row = 0; row < height; row++) {
        const from = ((top + row) * page.width + left) * 3;
        page.rgb.copy(rgb, row * width * 3, from, from + width * 3);
      }
      return { width, height, rgb };
    },
    press: async (name, shift) => {
      const key = webDriverKey(name);
      const strokes = [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }];
      const actions = shift
        ? [{ type: 'keyDown', value: webDriverKeys.Shift }, ...strokes, { type: 'keyUp', value: webDriverKeys.Shift }]
        : strokes;
      await session.actions([{ type: 'key', id: 'keyboard', actions }]);
    },
    move: async (x, y) => {
      const steps = [];
      for (let step = 1; step <= pointerSteps; step++) {
        steps.push({
          type: 'pointerMove', origin: 'viewport', duration: 0,
          x: Math.round(pointer.x + ((x - pointer.x) * step) / pointerSteps),
          y: Math.round(pointer.y + ((y - pointer.y) * step) / pointerSteps),
        });
      }
      Object.assign(pointer, { x, y });
      await mouse(steps);
    },
    button: async (number, direction) => {
      if (direction === 'up') {
        await session.execute('if (window.pageRecord) window.pageRecord.release = arguments[0];', [number - 1]);
      }
      await mouse([{ type: direction === 'down' ? 'pointerDown' : 'pointerUp', button: number - 1 }]);
    },
    wheel: deltaY => session.actions([{
      type: 'wheel', id: 'wheel',
      actions: [{ type: 'scroll', origin: 'viewport', x: pointer.x, y: pointer.y, deltaX: 0, deltaY }],
    }]),
    // WebKitWebDriver takes a touch pointer's actions, but the page gets them as mouse events.
    touch: async () => {
      throw cannot('touch: WebKitWebDriver gives a touch pointer\'s actions to the page as mouse events');
    },
    resize: (width, height) => sizeWebKitPage(session, width, height),
    errors: async () => [...state.stderr, ...(await recorded('errors')).filter(text => !emulationNote.test(text))],
    console: async () => [...state.console, ...(await recorded('console'))],
    close: () => session.end(),
    // WebKitWebDriver and its MiniBrowser are this process's own, in its session.
    kill: () => {},
  };
}

const engines = { chromium: openChromium, firefox: openFirefox, webkit: openWebKit };

async function start(site) {
  const open = engines[engine];
  if (!open) {
    return `error no browser engine ${engine} (chromium, firefox or webkit)`;
  }
  const { server, url } = await startFront(site);
  Object.assign(state, { server, url });
  try {
    state.browser = await open(launchOptions());
  } catch (error) {
    throw error.cannot ? error : new Error(`the browser did not start: ${String(error.message).split('\n')[0]}`);
  }
  await state.browser.open(url);
  return 'ok';
}

async function canvasBox() {
  if (!state.canvas) {
    const box = await state.browser.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.left + window.scrollX, y: r.top + window.scrollY, width: r.width, height: r.height };
    });
    state.canvas = box;
  }
  return state.canvas;
}

async function grab() {
  const box = await canvasBox();
  return state.browser.screenshot(box);
}

async function shown() {
  const drawn = await state.browser.evaluate(
    () => performance.getEntriesByName('first-frame').length > 0).catch(() => false);
  if (!drawn) {
    return 'ok no';
  }
  const frame = await grab();
  return frame.rgb.some(value => value !== 0) ? 'ok yes' : 'ok no';
}

// X keysym names as the keys' values, which puppeteer takes over both its protocols (over
// BiDi it knows no "KeyP" nor "Space").
function keyName(name) {
  if (/^[a-z]$/.test(name)) {
    return name;
  }
  return { Escape: 'Escape', space: ' ', Return: 'Enter', Tab: 'Tab' }[name] ?? null;
}

async function key(name, shift) {
  const code = keyName(name);
  if (!code) {
    return `error no browser key for the keysym ${name}`;
  }
  await state.browser.press(code, shift);
  return 'ok';
}

async function move(x, y) {
  const box = await canvasBox();
  await state.browser.move(box.x + x, box.y + y);
  return 'ok';
}

async function button(number, direction) {
  if (![1, 2, 3].includes(number) || (direction !== 'down' && direction !== 'up')) {
    return `error no mouse button ${number} ${direction}`;
  }
  await state.browser.button(number, direction);
  return 'ok';
}

// One notch, as a mouse wheel gives it (100 CSS pixels a notch in Chromium).
async function wheel(deltaY) {
  await state.browser.wheel(deltaY);
  // The scroll, if any, lands in a later frame.
  const scrolled = await state.browser.evaluate(
    () => new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(window.scrollY)))));
  return `ok ${Math.round(scrolled)}`;
}

// One finger, through the browser's own touch input: drawing-area pixels are scaled to the
// canvas's box, as the page may show the canvas smaller than its drawing buffer, and rounded to
// whole CSS pixels, as a touch screen reports them.
async function touch(phase, x, y) {
  if (!['start', 'move', 'end', 'cancel'].includes(phase)) {
    return `error no touch ${phase}`;
  }
  let point = null;
  if (phase === 'start' || phase === 'move') {
    const box = await canvasBox();
    const size = await state.browser.evaluate(() => {
      const canvas = document.getElementById('canvas');
      return [canvas.width, canvas.height];
    });
    point = { x: Math.round(box.x + x * box.width / size[0]), y: Math.round(box.y + y * box.height / size[1]) };
  }
  await state.browser.touch(phase, point);
  return 'ok';
}

// A tap with a phone's touch, a click of the left button otherwise, on the control's middle.
async function control(name) {
  const found = await state.browser.evaluate(id => {
    const button = document.querySelector(`#controls button#${id}`);
    if (!button) {
      return null;
    }
    const box = button.getBoundingClientRect();
    const shown = button.getClientRects().length > 0 && getComputedStyle(button).visibility === 'visible';
    return { shown, x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, name);
  if (!found) {
    return `error the page has no control ${name}`;
  }
  if (!found.shown) {
    return `error the control ${name} is not shown`;
  }
  const point = { x: Math.round(found.x), y: Math.round(found.y) };
  if (state.options.phone) {
    await state.browser.touch('start', point);
    await state.browser.touch('end', null);
  } else {
    await state.browser.move(point.x, point.y);
    await state.browser.button(1, 'down');
    await state.browser.button(1, 'up');
  }
  return 'ok';
}

// The viewer's mouse callback, as the toolkit calls it: through the runtime's table lookup,
// which the page's script has as a global function.
async function mouseCalls() {
  const calls = await state.browser.evaluate(() => {
    if (!window.viewerMouseCalls) {
      window.viewerMouseCalls = [];
      const lookup = window.getWasmTableEntry;
      window.getWasmTableEntry = pointer => {
        const entry = lookup(pointer);
        return pointer !== GLUT.mouseFunc ? entry : (...args) => {
          window.viewerMouseCalls.push(args.join(' '));
          return entry(...args);
        };
      };
    }
    return window.viewerMouseCalls.splice(0).join(',');
  });
  return `ok ${calls}`;
}

// Touch and a phone's layout stay as they were: changing those would reload the page.
async function resize(width, height) {
  await state.browser.resize(width, height);
  state.canvas = null;
  return 'ok';
}

// The page's load event, looked for every 100 ms; a page takes a second or two here. Until the
// browser has gone to the page, its first document (about:blank) is the one loaded.
const loadWaitMs = 20000;

async function loaded() {
  for (const started = Date.now(); Date.now() - started < loadWaitMs;) {
    const done = await state.browser.evaluate(
      url => window.location.href === url && document.readyState === 'complete', state.url)
      .catch(() => false);
    if (done) {
      return 'ok';
    }
    await new Promise(resolve => setTimeout(resolve, 100));
  }
  return `error the page did not finish loading (its load event) within ${loadWaitMs / 1000} s`;
}

async function poll() {
  // The runtime's own ABORT flag: set by an abort, and by an exit once onExit has run.
  const end = await state.browser.evaluate(() => ({
    exit: document.body.dataset.exitStatus,
    aborted: typeof ABORT !== 'undefined' && Boolean(ABORT),
  }));
  if (end.exit != null) { // WebDriver gives null for undefined
    return `ok exit ${end.exit}`;
  }
  return end.aborted ? 'ok abort' : 'ok running';
}

// Input events: what a page that has ended must no longer listen for.
const inputEvents = /^(key|mouse|pointer|touch|wheel|DOMMouseScroll|contextmenu)/;

// What the page shows and holds, as NAME=VALUE words, text in base64: its title, the canvas's
// drawing-buffer size, whether it shows (it has a box and is visible) and the size of its box,
// whether the controls show, the status line, the error report shown, if any, whether a right
// click's context menu is let through, the input listeners left on the window and canvas (as
// the recorder saw them added and not removed; -1 without it, as with JavaScript off), the
// load time (-1 before the first frame), the page's width and whether it is wider or taller
// than the window, and all the text the page shows.
async function pageFacts() {
  const facts = await state.browser.evaluate(pattern => {
    const canvas = document.getElementById('canvas');
    const inputEvents = new RegExp(pattern);
    let listeners = 0;
    for (const target of [window, canvas]) {
      for (const [type, held] of window.pageRecord?.listeners.get(target) ?? []) {
        listeners += inputEvents.test(type) ? held.size : 0;
      }
    }
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 });
    const shows = element => element.getClientRects().length > 0 &&
      getComputedStyle(element).visibility === 'visible' ? 1 : 0;
    const box = canvas.getBoundingClientRect();
    const root = document.documentElement;
    return {
      title: document.title,
      canvas: `${canvas.width}x${canvas.height}`,
      shown: shows(canvas),
      box: `${Math.round(box.width)}x${Math.round(box.height)}`,
      controls: shows(document.getElementById('controls')),
      width: root.clientWidth,
      wider: root.scrollWidth > root.clientWidth ? 1 : 0,
      taller: root.scrollHeight > root.clientHeight ? 1 : 0,
      text: document.body.innerText,
      status: document.getElementById('status').textContent,
      report: document.getElementById('report').hidden ? '' : document.getElementById('report').textContent,
      menu: canvas.dispatchEvent(menu) ? 1 : 0,
      load: Math.round(performance.getEntriesByName('first-frame')[0]?.startTime ?? -1),
      listeners: window.pageRecord ? listeners : -1,
    };
  }, inputEvents.source);
  const text = value => Buffer.from(value).toString('base64');
  return `ok title=${text(facts.title)} canvas=${facts.canvas} shown=${facts.shown} ` +
    `status=${text(facts.status)} report=${text(facts.report)} menu=${facts.menu} ` +
    `listeners=${facts.listeners} load=${facts.load} box=${facts.box} controls=${facts.controls} ` +
    `width=${facts.width} wider=${facts.wider} taller=${facts.taller} text=${text(facts.text)}`;
}

async function loadTime() {
  const ms = await state.browser.evaluate(
    () => performance.getEntriesByName('first-frame')[0]?.startTime);
  return ms == null ? 'error no frame drawn yet' : `ok ${Math.round(ms)}`;
}

// Frames drawn per second over `ms` ms: every frame of the viewer's starts with one clear of
// the WebGL context.
async function frameRate(ms) {
  await state.browser.evaluate(() => {
    const context = Module.ctx;
    const clear = context.clear;
    window.framesDrawn = 0;
    context.clear = function (...mask) {
      window.framesDrawn++;
      return clear.apply(context, mask);
    };
    window.stopCountingFrames = () => {
      context.clear = clear;
      return window.framesDrawn;
    };
  });
  const started = Date.now();
  await new Promise(resolve => setTimeout(resolve, ms));
  const frames = await state.browser.evaluate(() => window.stopCountingFrames());
  return `ok ${((frames * 1000) / (Date.now() - started)).toFixed(1)}`;
}

async function stop() {
  await state.browser?.close().catch(() => {});
  state.server?.closeAllConnections?.();
  state.server?.close();
  if (state.profile) {
    rmSync(state.profile, { recursive: true, force: true });
  }
  state.browser = state.server = state.profile = null;
  return 'ok';
}

async function answer(line) {
  const [command, ...words] = line.trim().split(/\s+/);
  if (command === 'option') {
    return option(words);
  }
  if (command === 'start') {
    return start(words.join(' '));
  }
  if (command === 'stop') {
    return stop();
  }
  if (!state.browser) {
    return `error ${command}: no page is open`;
  }
  switch (command) {
  case 'shown': return shown();
  case 'key': return key(words[0], words[1] === 'shift');
  case 'move': return move(Number(words[0]), Number(words[1]));
  case 'button': return button(Number(words[0]), words[1]);
  case 'wheel': return wheel(Number(words[0]));
  case 'touch': return touch(words[0], Number(words[1]), Number(words[2]));
  case 'control': return control(words[0]);
  case 'mousecalls': return mouseCalls();
  case 'loaded': return loaded();
  case 'resize': return resize(Number(words[0]), Number(words[1]));
  case 'grab': {
    const frame = await grab();
    return `ok ${frame.width} ${frame.height} ${frame.rgb.toString('base64')}`;
  }
  case 'geometry': {
    const box = await canvasBox();
    return `ok ${Math.round(box.x)} ${Math.round(box.y)} ${Math.round(box.width)} ${Math.round(box.height)}`;
  }
  case 'poll': return poll();
  case 'errors': return `ok ${Buffer.from((await state.browser.errors()).join('\n')).toString('base64')}`;
  case 'console': return `ok ${Buffer.from((await state.browser.console()).join('\n')).toString('base64')}`;
  case 'page': return pageFacts();
  case 'loadtime': return loadTime();
  case 'framerate': return frameRate(Number(words[0]));
  case 'glerror': {
    // An enumerant no GL has: GL_INVALID_ENUM waits in the context until read.
    await state.browser.evaluate(() => Module.ctx.enable(0x1234));
    return 'ok';
  }
  default: return `error unknown command ${command}`;
  }
}

// One command at a time, answered in order.
const lines = createInterface({ input: process.stdin });
let queue = Promise.resolve();
lines.on('line', line => {
  queue = queue.then(async () => {
    let reply;
    try {
      reply = await answer(line);
    } catch (error) {
      reply = `error ${String(error.message).split('\n')[0]}`;
    }
    process.stdout.write(`${reply}\n`);
    if (line.trim() === 'stop') {
      process.exit(0);
    }
  });
});
// The driver went away: leave nothing running. Told to end, the browser goes at once, as
// puppeteer's is in a session of its own, where the end of a test run does not reach it.
lines.on('close', () => {
  queue = queue.then(stop).then(() => process.exit(0));
});
for (const [signal, number] of [['SIGHUP', 1], ['SIGINT', 2], ['SIGTERM', 15]]) {
  process.once(signal, () => {
    state.browser?.kill();
    if (state.profile) {
      rmSync(state.profile, { recursive: true, force: true });
    }
    process.exit(128 + number);
  });
}
