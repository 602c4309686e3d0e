// A static host for the site's tests, in a process of its own so that a test can kill it as a
// host goes away: it serves the files under a folder as they are at each request, with the
// caching headers that static hosts send (ten minutes' freshness, and an ETag to revalidate).
// A habit makes it misbehave as some real host or network does.
// Usage: node static_host.mjs FOLDER PORT [HABIT]
//   HABIT is one of HABITS below, plain by default. Prints "listening" once it listens on
//   127.0.0.1:PORT.
import { createHash } from 'node:crypto';
import { readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createSocketServer } from 'node:net';
import { extname, join, normalize } from 'node:path';
import { MASKABLE_ICON, SITE_FILES, WORKER } from '../../app/web/site_files.mjs';

const [folder, port, habit = 'plain'] = process.argv.slice(2);
// The site's files by their names' endings, with the types that the site's table gives them.
const TYPES = Object.fromEntries(SITE_FILES.map((entry) => [extname(entry.file), entry.type]));

function isFolder(path) {
  try {
    return statSync(join(folder, normalize(decodeURIComponent(path)))).isDirectory();
  } catch {
    return false;
  }
}
const page = (status, title) => ({
  status,
  headers: { 'content-type': 'text/html; charset=utf-8' },
  body: `<!doctype html>\n<title>${title}</title>\n<h1>${title}</h1>\n`,
});
const moved = (status, location) => ({ status, headers: { location } });
const indexOf = (path) => (path.endsWith('/') ? `${path}index.html` : path);
// A folder asked for without its slash is sent to its URL with it, as every real host does.
const plain = ({ path, query }) =>
  !path.endsWith('/') && isFolder(path) ? moved(301, `${path}/${query}`) : { file: indexOf(path) };

// How each habit answers a request, from its path and its query (each as sent): with a file of
// the folder, or with an answer of its own. Redirects keep the query, as hosts do.
const HABITS = {
  plain,
  // Hosts with "pretty URLs" send index.html's own URL to its folder's.
  pretty: (url) =>
    url.path.endsWith('/index.html')
      ? moved(301, url.path.slice(0, -'index.html'.length) + url.query)
      : plain(url),
  'index-redirect': (url) =>
    url.path.endsWith('/') ? moved(302, `${url.path}index.html${url.query}`) : plain(url),
  'no-index': (url) => (url.path.endsWith('/') ? { status: 404 } : plain(url)),
  'status-500': () => page(500, 'Internal Server Error'),
  'status-404': () => page(404, 'Not Found'),
  // A captive portal answers every request with its own login page.
  portal: () => page(200, 'Sign in to the network'),
  away: (url) => moved(302, `http://127.0.0.2:${port}${url.path}${url.query}`),
  // A host or a network that stops half-way through a file, the maskable icon, which only the
  // worker and an install ask for, and holds the connection open; each other file is served.
  stall: (url) =>
    url.path.endsWith(`/${MASKABLE_ICON.file}`) ? { file: url.path, half: true } : plain(url),
  // A host that serves scripts as text, as an unset MIME type or an SPA's HTML fallback does.
  'worker-as-text': (url) => ({ ...plain(url), type: 'text/plain; charset=utf-8' }),
  // Hosts with "clean URLs" drop a folder's slash and serve its index without it.
  'strip-slash': (url) => {
    if (url.path !== '/' && url.path.endsWith('/')) {
      return moved(301, url.path.slice(0, -1) + url.query);
    }
    return isFolder(url.path) ? { file: `${url.path}/index.html` } : plain(url);
  },
};

// A file of the folder, with its caching headers, or a 404 where there is none.
function fileAnswer(request, path) {
  let file, body;
  try {
    file = join(folder, normalize(decodeURIComponent(path)));
    if (!file.startsWith(folder) || !statSync(file).isFile()) {
      throw new Error('not a file');
    }
    body = readFileSync(file);
  } catch {
    return { status: 404 };
  }
  const etag = `"${createHash('sha256').update(body).digest('hex').slice(0, 16)}"`;
  const headers = {
    'content-type': TYPES[extname(file)] ?? 'application/octet-stream',
    'cache-control': 'max-age=600',
    etag,
  };
  if (request.headers['if-none-match'] === etag) {
    return { status: 304, headers };
  }
  return { status: 200, headers, body };
}

let server;
if (habit === 'hang') {
  // It takes every connection and reads what comes, but never answers; the sockets stay open
  // until the process is killed.
  const held = new Set();
  server = createSocketServer((socket) => {
    held.add(socket);
    socket.resume();
  });
} else if (HABITS[habit] !== undefined) {
  server = createServer((request, response) => {
    const { pathname, search } = new URL(request.url, 'http://host');
    const habitual = HABITS[habit]({ path: pathname, query: search });
    let answer = habitual;
    if (habitual.file !== undefined) {
      answer = fileAnswer(request, habitual.file);
      const script = extname(habitual.file) === extname(WORKER.file);
      if (habitual.type !== undefined && script && answer.headers !== undefined) {
        answer.headers['content-type'] = habitual.type;
      }
    }
    if (habitual.half && answer.status === 200) {
      const length = answer.body.length;
      response.writeHead(200, { ...answer.headers, 'content-length': length });
      response.write(answer.body.subarray(0, Math.floor(length / 2)));
      return;
    }
    response.writeHead(answer.status, answer.headers).end(answer.body);
  });
} else {
  console.error(`no habit ${habit}: hang, ${Object.keys(HABITS).join(', ')}`);
  process.exit(2);
}
server.listen(Number(port), '127.0.0.1', () => console.log('listening'));
