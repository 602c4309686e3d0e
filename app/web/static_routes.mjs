// Where the browser can route a request to a cache itself (Chromium's static routes), the site's
// own files are answered from this release's cache without waiting for the worker to start. The
// routes are added as the release installs, and go with its worker. The browser looks a route's
// cache up by the request's URL as it is, query and all, and sends a miss to the network past the
// worker: so the routes name each file by the URL it is cached under, with no query, and leave the
// page's other URLs (index.html, a replay link's ?second=N) to the worker's fetch handler, which
// finds them under the folder's URL. They route only while the worker is not running: a running
// worker's handler answers as soon (bench/page-startup.sh), and caches the release again at once
// where a copy is gone. Other browsers route nothing, and the handler answers all.
import { cacheName, cacheRelease } from './release_cache.mjs';
import { CACHED_FILES } from './site_files.mjs';

// The characters of URLPattern's own syntax that a URL's path keeps as they are, escaped so that a
// folder's name is matched as it is; the URL parser encodes the others ({, }, ?) in a path.
const literally = (path) => path.replace(/[:*+()]/g, '\\$&');

// A route for each cached file, at its URL in the scope with no query, to this release's cache,
// while the worker is not running.
export const staticRoutes = (scope, release) =>
  CACHED_FILES.map((entry) => ({
    condition: {
      urlPattern: {
        baseURL: scope,
        pathname: literally(new URL(entry.url, scope).pathname),
        search: '',
      },
      runningStatus: 'not-running',
    },
    source: { cacheName: cacheName(scope, release) },
  }));

// Whether every file of the release is in its cache.
async function isCachedWhole({ caches, scope, release }) {
  const name = cacheName(scope, release);
  if (!(await caches.has(name))) {
    return false;
  }
  const cache = await caches.open(name);
  const kept = new Set((await cache.keys()).map((request) => request.url));
  return CACHED_FILES.every((entry) => kept.has(new URL(entry.url, scope).href));
}

// Adds the routes as the release installs, where the browser has them. A route that the browser
// refuses leaves its file to the fetch handler, so it fails no install.
//
// A file whose copy is gone (its cache cleared alone, say) goes to the network from its route, past
// the fetch handler, which would cache the release again. Chromium starts the worker at each visit
// all the same, so each start of the active worker checks that its cache is whole and, if not,
// caches the release again, in time for the visits after the one that starts it. It gives that
// check's promise, for the tests.
export function wireStaticRoutes(self, site) {
  const routes =
    self.InstallEvent?.prototype !== undefined && 'addRoutes' in self.InstallEvent.prototype;
  if (!routes) {
    return Promise.resolve();
  }
  self.addEventListener('install', (event) => {
    event.waitUntil(
      event
        .addRoutes(staticRoutes(site.scope, site.release))
        .catch((failure) => console.error(`Quillmoor's files go through its worker: ${failure}`)),
    );
  });
  if (self.serviceWorker.state !== 'activated') {
    return Promise.resolve();
  }
  return isCachedWhole(site).then((whole) =>
    whole ? undefined : cacheRelease(site).catch((failure) => console.error(failure.message)),
  );
}
