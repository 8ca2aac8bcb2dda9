// Serves a folder (the browser build's site/) on 127.0.0.1 only, on a free port, and prints the
// page's address. A page opened from file:// cannot fetch its .wasm and .data, so it needs this.
// Usage: node web/serve-web.mjs FOLDER     (stop it with Ctrl-C)
// Imported, startServer(folder) resolves to the running server and its address.
// Only files whose real location (links resolved, the folder's own path too) is inside the
// folder are served; a request it cannot decode gets 400, and the server goes on.
import { createReadStream, realpathSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

// WebAssembly must come as application/wasm, or the browser compiles it the slow way and says so.
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// The request's path, decoded; null when it does not decode (a lone %, say).
function requestPath(url) {
  try {
    const path = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
    return path.includes('\0') ? null : path;
  } catch {
    return null;
  }
}

// The real file a path names inside `root` (the folder's real path), or null.
function fileFor(root, path) {
  try {
    const file = realpathSync(join(root, path.endsWith('/') ? path + 'index.html' : path));
    return file.startsWith(root + sep) && statSync(file).isFile() ? file : null;
  } catch {
    return null; // no such file, or a link to nowhere
  }
}

function serve(root, request, response) {
  const path = requestPath(request.url);
  const file = path === null ? null : fileFor(root, path);
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405).end();
  } else if (path === null) {
    response.writeHead(400, { 'Content-Type': 'text/plain' }).end('bad request\n');
  } else if (file === null) {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
  } else {
    const size = statSync(file).size;
    response.writeHead(200, {
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Content-Length': size,
      'Cache-Control': 'no-store',
    });
    if (request.method === 'HEAD') {
      response.end();
    } else {
      createReadStream(file).on('error', () => response.destroy()).pipe(response);
    }
  }
}

export function startServer(folder) {
  statSync(join(folder, 'index.html')); // fails loudly when the page has not been built
  const root = realpathSync(folder);
  // A file that goes away while it is served ends that one response, not the server.
  const server = createServer((request, response) => {
    try {
      serve(root, request, response);
    } catch {
      response.writeHead(500).end();
    }
  });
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
