// The site's worker, which keeps the page and its files for use offline. Its cache is named by a
// hash of the files it keeps, so each release has a cache of its own; the build bundles this
// module with that name and the list of files as the import quillmoor:site.
//
// Every request goes to the network first, past the HTTP cache's stale copies, so that a new
// release shows on the first visit that reaches the host; only when the host can't be reached
// does the page come from the cache, as the last release installed left it. The cache is filled
// once, when the worker is installed, from the network and not from the HTTP cache: a copy from
// there could be the release before, under the new release's name.
import { CACHE_NAME, KEPT } from 'quillmoor:site';

const CACHE_PREFIX = 'quillmoor-';
// The page, under the key that its start URL and its replay links (./?second=N) all find.
const PAGE = './';

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE_NAME);
      await cache.addAll(KEPT.map((path) => new Request(path, { cache: 'reload' })));
      await self.skipWaiting();
    })(),
  );
});

// A new release's worker takes over the open pages at once, and drops the older releases' caches.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith(CACHE_PREFIX) && name !== CACHE_NAME) {
          await caches.delete(name);
        }
      }
      await self.clients.claim();
    })(),
  );
});

async function networkFirst(request) {
  try {
    return await fetch(request.url, { cache: 'no-cache', credentials: 'same-origin' });
  } catch (unreachable) {
    const key = request.mode === 'navigate' ? new URL(PAGE, self.registration.scope).href : request;
    const cache = await caches.open(CACHE_NAME);
    const kept = await cache.match(key, { ignoreSearch: true });
    if (kept === undefined) {
      throw unreachable;
    }
    return kept;
  }
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method === 'GET' && new URL(request.url).origin === self.location.origin) {
    event.respondWith(networkFirst(request));
  }
});
