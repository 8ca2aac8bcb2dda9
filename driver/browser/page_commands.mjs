// The page commands of the page driver (page_driver.mjs), on the engine adapters' calls
// (engine_common.mjs): the page opened as the options say, behind the front (front.mjs), and
// what each command does there.
import { rmSync } from 'node:fs';

import { openChromium } from './chromium.mjs';
import { openFirefox } from './firefox.mjs';
import { startFront } from './front.mjs';
import { factWords, readGrammar } from './protocol.mjs';
import { openWebKit } from './webkit.mjs';

const grammar = readGrammar();
const engine = process.argv[2] ?? 'chromium';
const engines = { chromium: openChromium, firefox: openFirefox, webkit: openWebKit };
const state = {
  browser: null, server: null, url: null, profile: null, stderr: [], console: [], canvas: null,
  options: {},
};

// How the page is opened: the words of each `option` command, by name.
function option(name, ...numbers) {
  const known = { phone: 0, viewport: 2, 'no-webgl': 0, 'no-javascript': 0 };
  if (!(name in known) || numbers.length !== known[name]) {
    return `error no page option ${[name, ...numbers].join(' ')}`;
  }
  state.options[name] = numbers;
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

async function start(site) {
  const open = engines[engine];
  if (!open) {
    return `error no browser engine ${engine} (chromium, firefox or webkit)`;
  }
  const { server, url } = await startFront(site);
  Object.assign(state, { server, url });
  try {
    state.browser = await open(launchOptions(), state);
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
  await state.browser.press(code, shift === 'shift');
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

// What the page shows and holds, as the NAME=VALUE words of protocol.txt: its title, the canvas's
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
  return `ok ${factWords(grammar, facts)}`;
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

async function grabbed() {
  const frame = await grab();
  return `ok ${frame.width} ${frame.height} ${frame.rgb.toString('base64')}`;
}

async function geometry() {
  const box = await canvasBox();
  return `ok ${Math.round(box.x)} ${Math.round(box.y)} ${Math.round(box.width)} ${Math.round(box.height)}`;
}

const base64Lines = async lines => `ok ${Buffer.from((await lines).join('\n')).toString('base64')}`;

// An enumerant no GL has: GL_INVALID_ENUM waits in the context until read.
async function glError() {
  await state.browser.evaluate(() => Module.ctx.enable(0x1234));
  return 'ok';
}

// A command that needs the page, before it is open, says so.
function withPage(command, handler) {
  return (...values) => (state.browser ? handler(...values) : `error ${command}: no page is open`);
}

// The page driver's commands, one function each, taking the words protocol.txt gives them.
export function pageCommands() {
  const needingPage = {
    shown, key, move, button, wheel, touch, control, mousecalls: mouseCalls, loaded, resize,
    grab: grabbed, geometry, poll,
    errors: () => base64Lines(state.browser.errors()),
    console: () => base64Lines(state.browser.console()),
    page: pageFacts, loadtime: loadTime, framerate: frameRate, glerror: glError,
  };
  const commands = { option, start, stop };
  for (const [name, handler] of Object.entries(needingPage)) {
    commands[name] = withPage(name, handler);
  }
  return commands;
}

// Told to end at once: the browser goes, and its profile with it.
export function killPage() {
  state.browser?.kill();
  if (state.profile) {
    rmSync(state.profile, { recursive: true, force: true });
  }
}

export { stop };
