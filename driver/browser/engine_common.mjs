// What the engine adapters (chromium.mjs, firefox.mjs, webkit.mjs) share. Each adapter's
// open(options, state) opens a browser as launchOptions() says and gives its page as these calls:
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
// It adds what it hears to state.stderr and state.console, and names its profile folder in
// state.profile. An engine that cannot open the page so, or do a call, throws cannot(...).
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

// Emscripten's own notes about its GL emulation, written on standard error at every start.
export const emulationNote = /^WARNING: using emscripten GL (emulation|immediate mode emulation)/;

// What an engine cannot do at all: the command's reply says so, in words a test can skip on.
export function cannot(engine, what) {
  return Object.assign(new Error(`${engine} cannot ${what}`), { cannot: true });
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
export function programPath(variable, name, install) {
  const path = process.env[variable] || onPath(name);
  if (!path) {
    throw new Error(`no ${name} on PATH (apt-get install ${install}), and ${variable} is not set`);
  }
  return path;
}

// WebGL outside Chromium draws through the X server's GL even when headless.
export function needDisplay() {
  if (!process.env.DISPLAY) {
    throw new Error('its WebGL needs an X server, and DISPLAY is not set');
  }
}
