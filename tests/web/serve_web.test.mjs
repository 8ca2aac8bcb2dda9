// web/serve-web.mjs, the page's server, with node's own test runner (node --test): a request it
// cannot decode gets 400 and the server goes on serving; nothing whose real location is outside
// the served folder is served, through links or dot segments; and `make serve-web` serves a
// folder and prints where, with WebAssembly typed so the browser compiles it streaming.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { startServer } from '../../web/serve-web.mjs';

const source = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// A folder of the test's own under TMPDIR, gone when the test ends:
//   page/site/index.html, page/site/simple-demo.wasm, page/site/alias.html -> index.html,
//   page/site/secret -> ../../outside/secret.txt, page/site/out -> ../../outside,
//   outside/secret.txt, and served -> page/site (the folder reached through a link).
function fixture(t) {
  const root = mkdtempSync(join(tmpdir(), 'serve-web-test.'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  const site = join(root, 'page', 'site');
  mkdirSync(site, { recursive: true });
  mkdirSync(join(root, 'outside'));
  writeFileSync(join(site, 'index.html'), '<!doctype html><title>t</title>\n');
  writeFileSync(join(site, 'simple-demo.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  writeFileSync(join(root, 'outside', 'secret.txt'), 'outside the site\n');
  symlinkSync('index.html', join(site, 'alias.html'));
  symlinkSync(join('..', '..', 'outside', 'secret.txt'), join(site, 'secret'));
  symlinkSync(join('..', '..', 'outside'), join(site, 'out'));
  symlinkSync(site, join(root, 'served'));
  return { root, site, linked: join(root, 'served') };
}

// A local server answers at once; one that has not within this has gone or hangs.
const answerWaitMs = 5000;

// One GET of `path` as it stands (no normalising by a URL class): status and content type.
function get(url, path) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve, reject) => {
    const asked = request({ hostname, port, path, method: 'GET', timeout: answerWaitMs }, response => {
      response.resume();
      response.on('end', () => resolve({
        status: response.statusCode, type: response.headers['content-type'],
      }));
    });
    asked.on('timeout', () => asked.destroy(new Error(`no answer to GET ${path} within ${answerWaitMs} ms`)));
    asked.on('error', reject);
    asked.end();
  });
}

async function serving(t, folder) {
  const { server, url } = await startServer(folder);
  t.after(() => server.close());
  return url;
}

test('a request that does not decode gets 400, and the server goes on', async t => {
  const url = await serving(t, fixture(t).site);
  for (const path of ['/%', '/%ZZ', '/index.html%', '/%E0%A4%A']) {
    assert.equal((await get(url, path)).status, 400, path);
  }
  assert.equal((await get(url, '/')).status, 200, 'the page, after the bad requests');
});

test('only what really lies inside the folder is served', async t => {
  const files = fixture(t);
  const cases = [
    { path: '/', status: 200 },
    { path: '/alias.html', status: 200 }, // a link that stays inside
    { path: '/secret', status: 404 }, // a link to a file outside
    { path: '/out/secret.txt', status: 404 }, // through a link to a folder outside
    { path: '/../outside/secret.txt', status: 404 },
    { path: '/%2e%2e/%2e%2e/outside/secret.txt', status: 404 },
    { path: '/..%2f..%2foutside%2fsecret.txt', status: 404 },
    { path: '/missing.js', status: 404 },
  ];
  // The folder named by its own path and through a link to it: the same files either way.
  for (const folder of [files.site, files.linked]) {
    const url = await serving(t, folder);
    for (const c of cases) {
      assert.equal((await get(url, c.path)).status, c.status, `${c.path} from ${folder}`);
    }
  }
});

// What `make serve-web` runs, with the folder it serves (the web preset's site/) replaced by
// `site`: the Makefile names its build folders once, in the presets, and takes none from its
// command line, so the test runs the target's own command on a folder of its own.
function serveCommand(site) {
  const dryRun = spawnSync('make', ['-s', '-n', '-C', source, 'serve-web'], { encoding: 'utf8' });
  assert.equal(dryRun.status, 0, `make -n serve-web: ${dryRun.stderr}`);
  const recipe = dryRun.stdout.trim().match(/^node (web\/serve-web\.mjs) (\S+\/site)$/);
  assert.ok(recipe, `make serve-web runs: ${dryRun.stdout}`);
  return ['node', recipe[1], site];
}

// The printed address, once the server says where it serves; the whole output if it ends first.
function printedAddress(child) {
  return new Promise((resolve, reject) => {
    let output = '';
    child.stderr.on('data', data => {
      output += data;
    });
    child.stdout.on('data', data => {
      output += data;
      const found = output.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) {
        resolve(found[0]);
      }
    });
    child.on('exit', status => reject(new Error(`serving ended (${status}) with: ${output}`)));
  });
}

test('make serve-web\'s command serves a folder and prints its address', async t => {
  const files = fixture(t);
  const command = serveCommand(files.site);
  // In a process group of its own, ended with all it started.
  const child = spawn('setsid', command, { cwd: source, stdio: ['ignore', 'pipe', 'pipe'] });
  const ended = new Promise(resolve => child.on('exit', resolve));
  t.after(async () => {
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      // already gone
    }
    await ended;
  });
  const url = await printedAddress(child);
  const page = await get(url, '/');
  assert.equal(page.status, 200);
  assert.match(page.type, /^text\/html/);
  const wasm = await get(url, '/simple-demo.wasm');
  assert.equal(wasm.status, 200);
  assert.equal(wasm.type, 'application/wasm');
});
