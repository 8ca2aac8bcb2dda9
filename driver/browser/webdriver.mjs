// A small W3C WebDriver client on Node's own fetch, for the browsers puppeteer cannot drive:
// WebKitGTK's MiniBrowser through Debian's WebKitWebDriver (webkit2gtk-driver), which speaks
// plain WebDriver, without BiDi. startSession starts the driver on a free port of 127.0.0.1 and
// opens one session; the session's calls are the few page_driver.mjs needs.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

// The driver answers /status within a second or two; a browser starts within seconds.
const driverWaitMs = 10000;

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

// One WebDriver command; a WebDriver error becomes an Error naming it.
async function send(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = await response.json().catch(() => ({}));
  if (!response.ok) {
    const error = reply.value ?? {};
    throw new Error(`WebDriver ${method} ${path}: ${error.error ?? response.status}` +
      `${error.message ? `: ${error.message}` : ''}`);
  }
  return reply.value;
}

async function driverReady(base, child) {
  for (const started = Date.now(); Date.now() - started < driverWaitMs; await pause(100)) {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`the WebDriver server ended at its start (${child.exitCode ?? child.signalCode})`);
    }
    try {
      const status = await send(base, 'GET', '/status');
      if (status?.ready) {
        return;
      }
    } catch {
      // not listening yet
    }
  }
  throw new Error(`the WebDriver server did not answer within ${driverWaitMs / 1000} s`);
}

// Starts `driver` (a WebDriver server taking --port) and opens a session with `capabilities`.
// The server's own output goes to `log` (a stream or 'ignore').
export async function startSession(driver, capabilities, log = 'ignore') {
  const port = await freePort();
  const child = spawn(driver, [`--port=${port}`], { stdio: ['ignore', log, log] });
  const started = new Promise((resolve, reject) => {
    child.once('spawn', resolve);
    child.once('error', reject);
  });
  await started;
  const base = `http://127.0.0.1:${port}`;
  let id = null;
  const end = async () => {
    if (id) {
      await send(base, 'DELETE', `/session/${id}`).catch(() => {});
      id = null;
    }
    if (child.exitCode === null && child.signalCode === null) {
      const ended = new Promise(resolve => child.once('exit', resolve));
      child.kill('SIGTERM');
      await ended;
    }
  };
  try {
    await driverReady(base, child);
    ({ sessionId: id } = await send(base, 'POST', '/session',
      { capabilities: { alwaysMatch: capabilities } }));
  } catch (error) {
    await end();
    throw error;
  }
  const call = (method, path, body) => send(base, method, `/session/${id}${path}`, body);
  return {
    goto: url => call('POST', '/url', { url }),
    setWindowSize: (width, height) => call('POST', '/window/rect', { width, height }),
    // `body` is a function body; its return value comes back as JSON.
    execute: (body, args = []) => call('POST', '/execute/sync', { script: body, args }),
    screenshot: async () => Buffer.from(await call('GET', '/screenshot'), 'base64'),
    // Input sources keep their state (a pressed button, the pointer's place) between calls.
    actions: sources => call('POST', '/actions', { actions: sources }),
    end,
  };
}
