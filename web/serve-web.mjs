// Serves a folder (the browser build's site/) on 127.0.0.1 only, on a free port, and prints the
// page's address. A page opened from file:// cannot fetch its .wasm and .data, so it needs this.
// Usage: node web/serve-web.mjs FOLDER     (stop it with Ctrl-C)
// Imported, startServer(folder) resolves to the running server and its address.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

// WebAssembly must come as application/wasm, or the browser compiles it the slow way and says so.
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

function fileFor(folder, url) {
  const path = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  const file = normalize(join(folder, path.endsWith('/') ? path + 'index.html' : path));
  return file.startsWith(normalize(folder) + sep) ? file : null;
}

function serve(folder, request, response) {
  const file = fileFor(folder, request.url);
  let size = -1;
  try {
    size = file && statSync(file).isFile() ? statSync(file).size : -1;
  } catch {
    size = -1;
  }
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405).end();
  } else if (size < 0) {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
  } else {
    response.writeHead(200, {
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Content-Length': size,
      'Cache-Control': 'no-store',
    });
    if (request.method === 'HEAD') {
      response.end();
    } else {
      createReadStream(file).pipe(response);
    }
  }
}

export function startServer(folder) {
  statSync(join(folder, 'index.html')); // fails loudly when the page has not been built
  const server = createServer((request, response) => serve(folder, request, response));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const folder = process.argv[2];
  if (!folder) {
    console.error('usage: node web/serve-web.mjs FOLDER');
    process.exit(2);
  }
  const { url } = await startServer(folder);
  console.log(`Serving ${folder} at ${url} (Ctrl-C stops it)`);
}
