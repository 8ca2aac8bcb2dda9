// The browser half of the viewer driver's browser back end (driver/browser_backend.cpp):
// serves the browser build's site/ on 127.0.0.1, opens it in Debian's chromium, headless, through
// puppeteer-core, and answers one command a line on standard input with one line on standard
// output. Replies start with "ok" or "error"; nothing else is written to standard output.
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
//   console                "ok BASE64": every console line of the page, of any level
//   page                   "ok NAME=VALUE ...": what the page shows (see pageFacts)
//   loadtime               "ok MS": from opening the page to its first drawn frame
//   glerror                leaves an error in the page's WebGL context, as a renderer fault
//                          would, for the viewer's next renderer check to find
//   stop                   closes the browser and the server; "ok", then this process ends
// CHROMIUM names the browser when it is not the chromium on PATH.
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { createInterface } from 'node:readline';
import puppeteer from 'puppeteer-core';

import { startServer } from '../../web/serve-web.mjs';
import { decodePng } from './png.mjs';

// Emscripten's own notes about its GL emulation, written on standard error at every start.
const emulationNote = /^WARNING: using emscripten GL (emulation|immediate mode emulation)/;

const state = {
  browser: null, page: null, server: null, profile: null, stderr: [], console: [], canvas: null,
  options: {}, touch: null,
};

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

function viewport() {
  if (state.options.phone) {
    return phoneViewport;
  }
  const [width, height] = state.options.viewport ?? [640, 720];
  return { width, height };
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

// puppeteer wants a full path: CHROMIUM's, or the first chromium on PATH.
function chromiumPath() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    try {
      accessSync(join(folder, 'chromium'), constants.X_OK);
      return join(folder, 'chromium');
    } catch {
      // not in this folder
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium), and CHROMIUM is not set');
}

async function start(site) {
  state.profile = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'chromium-profile.'));
  const { server, url } = await startServer(site);
  state.server = server;
  state.browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    args: chromiumArguments(state.profile).concat(state.options['no-webgl'] ? ['--disable-webgl'] : []),
    headless: true,
    pipe: true,
  });
  const page = await state.browser.newPage();
  state.page = page;
  await page.setViewport(viewport());
  if (state.options['no-javascript']) {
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
  // Loading goes on while the driver polls `shown`.
  page.goto(url).catch(error => state.stderr.push(`page did not load: ${error.message}`));
  return 'ok';
}

async function canvasBox() {
  if (!state.canvas) {
    const box = await state.page.$eval('#canvas', canvas => {
      const r = canvas.getBoundingClientRect();
      return { x: r.left + window.scrollX, y: r.top + window.scrollY, width: r.width, height: r.height };
    });
    state.canvas = box;
  }
  return state.canvas;
}

async function grab() {
  const box = await canvasBox();
  const png = await state.page.screenshot({ type: 'png', clip: box, captureBeyondViewport: false });
  return decodePng(Buffer.from(png));
}

async function shown() {
  const drawn = await state.page.evaluate(
    () => performance.getEntriesByName('first-frame').length > 0).catch(() => false);
  if (!drawn) {
    return 'ok no';
  }
  const frame = await grab();
  return frame.rgb.some(value => value !== 0) ? 'ok yes' : 'ok no';
}

// X keysym names as the keyboard's own keys.
function keyName(name) {
  if (/^[a-z]$/.test(name)) {
    return `Key${name.toUpperCase()}`;
  }
  return { Escape: 'Escape', space: 'Space', Return: 'Enter', Tab: 'Tab' }[name] ?? null;
}

async function key(name, shift) {
  const code = keyName(name);
  if (!code) {
    return `error no browser key for the keysym ${name}`;
  }
  const keyboard = state.page.keyboard;
  if (shift) {
    await keyboard.down('Shift');
  }
  await keyboard.press(code);
  if (shift) {
    await keyboard.up('Shift');
  }
  return 'ok';
}

async function move(x, y) {
  const box = await canvasBox();
  await state.page.mouse.move(box.x + x, box.y + y);
  return 'ok';
}

async function button(number, direction) {
  const which = { 1: 'left', 2: 'middle', 3: 'right' }[number];
  if (!which || (direction !== 'down' && direction !== 'up')) {
    return `error no mouse button ${number} ${direction}`;
  }
  await state.page.mouse[direction]({ button: which });
  return 'ok';
}

// One notch, as a mouse wheel gives it (100 CSS pixels a notch in Chromium).
async function wheel(deltaY) {
  await state.page.mouse.wheel({ deltaY });
  // The scroll, if any, lands in a later frame.
  const scrolled = await state.page.evaluate(
    () => new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(window.scrollY)))));
  return `ok ${Math.round(scrolled)}`;
}

// One finger, through the browser's own touch input, in one DevTools session from start to end:
// drawing-area pixels are scaled to the canvas's box, as the page may show the canvas smaller
// than its drawing buffer, and rounded to whole CSS pixels, as a touch screen reports them.
async function touch(phase, x, y) {
  const types = { start: 'touchStart', move: 'touchMove', end: 'touchEnd', cancel: 'touchCancel' };
  if (!types[phase]) {
    return `error no touch ${phase}`;
  }
  const box = await canvasBox();
  const size = await state.page.$eval('#canvas', canvas => [canvas.width, canvas.height]);
  const touchPoints = phase === 'start' || phase === 'move' ?
    [{ x: Math.round(box.x + x * box.width / size[0]), y: Math.round(box.y + y * box.height / size[1]) }] : [];
  state.touch ??= await state.page.createCDPSession();
  await state.touch.send('Input.dispatchTouchEvent', { type: types[phase], touchPoints });
  return 'ok';
}

async function control(name) {
  const button = await state.page.$(`#controls button#${name}`);
  if (!button) {
    return `error the page has no control ${name}`;
  }
  if (!(await button.isVisible())) {
    return `error the control ${name} is not shown`;
  }
  await (state.options.phone ? button.tap() : button.click());
  return 'ok';
}

// The viewer's mouse callback, as the toolkit calls it: through the runtime's table lookup,
// which the page's script has as a global function.
async function mouseCalls() {
  const calls = await state.page.evaluate(() => {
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
  await state.page.setViewport({ ...viewport(), width, height });
  state.canvas = null;
  return 'ok';
}

async function loaded() {
  await state.page.waitForFunction(() => document.readyState === 'complete', { timeout: 20000 });
  return 'ok';
}

async function poll() {
  // The runtime's own ABORT flag: set by an abort, and by an exit once onExit has run.
  const end = await state.page.evaluate(() => ({
    exit: document.body.dataset.exitStatus,
    aborted: typeof ABORT !== 'undefined' && ABORT,
  }));
  if (end.exit !== undefined) {
    return `ok exit ${end.exit}`;
  }
  return end.aborted ? 'ok abort' : 'ok running';
}

// Input events: what a page that has ended must no longer listen for.
const inputEvents = /^(key|mouse|pointer|touch|wheel|DOMMouseScroll|contextmenu)/;

// What the page shows and holds, as NAME=VALUE words, text in base64: its title, the canvas's
// drawing-buffer size, whether it shows (it has a box and is visible) and the size of its box,
// whether the controls show, the status line, the error report shown, if any, whether a right
// click's context menu is let through, the input listeners left on the window and canvas, the
// load time (-1 before the first frame), the page's width and whether it is wider than the
// window, and all the text the page shows.
async function pageFacts() {
  const session = await state.page.createCDPSession();
  let listeners = 0;
  for (const target of ['window', 'document.getElementById("canvas")']) {
    const { result } = await session.send('Runtime.evaluate', { expression: target });
    const { listeners: found } = await session.send('DOMDebugger.getEventListeners',
      { objectId: result.objectId });
    listeners += found.filter(listener => inputEvents.test(listener.type)).length;
  }
  await session.detach();
  const facts = await state.page.evaluate(() => {
    const canvas = document.getElementById('canvas');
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
      text: document.body.innerText,
      status: document.getElementById('status').textContent,
      report: document.getElementById('report').hidden ? '' : document.getElementById('report').textContent,
      menu: canvas.dispatchEvent(menu) ? 1 : 0,
      load: Math.round(performance.getEntriesByName('first-frame')[0]?.startTime ?? -1),
    };
  });
  const text = value => Buffer.from(value).toString('base64');
  return `ok title=${text(facts.title)} canvas=${facts.canvas} shown=${facts.shown} ` +
    `status=${text(facts.status)} report=${text(facts.report)} menu=${facts.menu} ` +
    `listeners=${listeners} load=${facts.load} box=${facts.box} controls=${facts.controls} ` +
    `width=${facts.width} wider=${facts.wider} text=${text(facts.text)}`;
}

async function loadTime() {
  const ms = await state.page.evaluate(
    () => performance.getEntriesByName('first-frame')[0]?.startTime);
  return ms === undefined ? 'error no frame drawn yet' : `ok ${Math.round(ms)}`;
}

async function stop() {
  await state.browser?.close().catch(() => {});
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
  if (!state.page) {
    return `error ${command}: no page is open`;
  }
  switch (command) {
  case 'shown': return shown();
  case 'key': return key(words[0], words[1] === 'shift');
  case 'move': return move(Number(words[0]), Number(words[1]));
  case 'button': return button(words[0], words[1]);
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
  case 'errors': return `ok ${Buffer.from(state.stderr.join('\n')).toString('base64')}`;
  case 'console': return `ok ${Buffer.from(state.console.join('\n')).toString('base64')}`;
  case 'page': return pageFacts();
  case 'loadtime': return loadTime();
  case 'glerror': {
    // An enumerant no GL has: GL_INVALID_ENUM waits in the context until read.
    await state.page.evaluate(() => Module.ctx.enable(0x1234));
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
// The driver went away: leave nothing running.
lines.on('close', () => {
  queue = queue.then(stop).then(() => process.exit(0));
});
