// WebKit's adapter: WebKitGTK's MiniBrowser through WebKitWebDriver (webdriver.mjs), in a real
// window on DISPLAY's X server; MINIBROWSER and WEBKIT_WEBDRIVER may name them.
import { execFileSync } from 'node:child_process';

import { cannot, emulationNote, needDisplay, programPath } from './engine_common.mjs';
import { decodePng } from './png.mjs';
import { startSession } from './webdriver.mjs';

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

// The window sized so that its page is width x height CSS pixels: the window's own bars (38
// pixels of height here) come on top, by what the page measures. WebDriver answers a resize
// before the page has the new size on a busy machine: each measure waits until the page's size
// has changed from the one before (or a bound has passed, where a size does not change), and a
// few corrections at most follow. MiniBrowser's window has a narrowest width, and no phone is
// that wide.
const sizingRounds = 4;
const resizeWaitMs = 5000;
const pause = ms => new Promise(resolve => setTimeout(resolve, ms));
async function sizeWebKitPage(session, width, height) {
  const inner = () => session.execute('return [window.innerWidth, window.innerHeight];');
  const same = (a, b) => a[0] === b[0] && a[1] === b[1];
  let outer = [width, height];
  let got = await inner();
  for (let round = 0; round < sizingRounds; round++) {
    const before = got;
    await session.setWindowSize(outer[0], outer[1]);
    const deadline = Date.now() + resizeWaitMs;
    got = await inner();
    while (same(got, before) && !same(got, [width, height]) && Date.now() < deadline) {
      await pause(50);
      got = await inner();
    }
    if (same(got, [width, height])) {
      return;
    }
    outer = [outer[0] + width - got[0], outer[1] + height - got[1]];
  }
  throw cannot('webkit', `show a page of ${width} x ${height} CSS pixels: MiniBrowser's window gives ` +
    `${got[0]} x ${got[1]} after ${sizingRounds} sizings`);
}

// WebKitGTK's MiniBrowser through WebKitWebDriver, as the same calls as puppeteerPage's.
// JavaScript and WebGL go off by MiniBrowser's settings; WebDriver's scripts still run.
export async function openWebKit(options, state) {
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
      throw cannot('webkit', 'touch: WebKitWebDriver gives a touch pointer\'s actions to the page as mouse events');
    },
    resize: (width, height) => sizeWebKitPage(session, width, height),
    errors: async () => [...state.stderr, ...(await recorded('errors')).filter(text => !emulationNote.test(text))],
    console: async () => [...state.console, ...(await recorded('console'))],
    close: () => session.end(),
    // WebKitWebDriver and its MiniBrowser are this process's own, in its session.
    kill: () => {},
  };
}
