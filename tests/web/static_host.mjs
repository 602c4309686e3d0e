// A static host for the site's tests, in a process of its own so that a test can kill it as a
// host goes away: it serves the files under a folder as they are at each request, with the
// caching headers that static hosts send (ten minutes' freshness, and an ETag to revalidate).
// Usage: node static_host.mjs FOLDER PORT
//   Prints "listening" once it listens on 127.0.0.1:PORT.
import { createHash } from 'node:crypto';
import { readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

const [folder, port] = process.argv.slice(2);
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

const server = createServer((request, response) => {
  let path = normalize(decodeURIComponent(new URL(request.url, 'http://host').pathname));
  if (path.endsWith('/')) {
    path += 'index.html';
  }
  const file = join(folder, path);
  let body;
  try {
    if (!file.startsWith(folder) || !statSync(file).isFile()) {
      throw new Error('not a file');
    }
    body = readFileSync(file);
  } catch {
    response.writeHead(404).end();
    return;
  }
  const etag = `"${createHash('sha256').update(body).digest('hex').slice(0, 16)}"`;
  const headers = {
    'content-type': TYPES[extname(file)] ?? 'application/octet-stream',
    'cache-control': 'max-age=600',
    etag,
  };
  if (request.headers['if-none-match'] === etag) {
    response.writeHead(304, headers).end();
    return;
  }
  response.writeHead(200, headers).end(body);
});
server.listen(Number(port), '127.0.0.1', () => console.log('listening'));
