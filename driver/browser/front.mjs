// The site as serve-web.mjs serves it (its headers and bytes), behind a front that adds the
// recorder (page-recorder.js, served as it is) as a script of the page's own origin, the first in
// its head.
import { readFileSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';

import { startServer } from '../../web/serve-web.mjs';

const recorderPath = '/page-recorder.js';
const recorder = readFileSync(new URL('./page-recorder.js', import.meta.url));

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

// The front on a free port of 127.0.0.1: { server, url }. Closing it closes the site's server.
export async function startFront(site) {
  const { server: inner, url: innerUrl } = await startServer(site);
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
