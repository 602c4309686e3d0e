// Stand-ins for what the site's worker runs on, for its Node tests: a host and the network in
// front of it, CacheStorage and its caches, and the worker's global scope, which holds them.
import { createHash } from 'node:crypto';
import { CACHED_FILES, PAGE } from '../../app/web/site_files.mjs';

// Each cached file's bytes in a release, as its host serves them, and their digests.
export const releaseBytes = (release) =>
  Object.fromEntries(
    CACHED_FILES.map((entry) => [entry.url, `${release}'s bytes of ${entry.file}`]),
  );
export const digestsOf = (bytes) =>
  Object.fromEntries(
    Object.entries(bytes).map(([url, text]) => [
      url,
      createHash('sha256').update(text).digest('hex'),
    ]),
  );

// A Response as fetch gives it, with the URL it came from and whether it was redirected.
export function fetched(body, { status = 200, url, redirected = false, type = 'text/html' } = {}) {
  const response = new Response(body, { status, headers: { 'content-type': type } });
  Object.defineProperty(response, 'url', { value: url });
  Object.defineProperty(response, 'redirected', { value: redirected });
  return response;
}

// A host is what it answers at each URL: a function of the URL and the request, giving a
// Response or a promise of one. This one serves a release's files under a scope, the page under
// both of its URLs.
export const siteHost = (scope, bytes) => (url) => {
  const path = url === scope ? PAGE.url : url.slice(scope.length);
  const file = CACHED_FILES.find((entry) => entry.url === (path === PAGE.file ? PAGE.url : path));
  return file === undefined || !url.startsWith(scope)
    ? fetched('not found', { status: 404, url })
    : fetched(bytes[file.url], { url });
};
// A body that sends its first part, then fails as a connection cut off does, or with stall, sends
// nothing more.
export function brokenBody(first, { stall = false } = {}) {
  return new ReadableStream({
    start(controller) {
      controller.enqueue(new TextEncoder().encode(first));
      if (!stall) {
        controller.error(new TypeError('Failed to fetch'));
      }
    },
  });
}
export const unreachable = () => Promise.reject(new TypeError('Failed to fetch'));
export const hung = () => new Promise(() => {});

// The network in front of a host, which keeps every request that it is asked, as it was made.
export function network(host) {
  const asked = [];
  const fetch = async (request) => {
    asked.push(request);
    return host(request.url, request);
  };
  return { fetch, asked };
}

// CacheStorage and its caches, keyed by URL as a browser's are for GET requests; contents gives
// a cache's entries by URL, or undefined where there is no such cache. Its quota holds roomFor
// entries in all, past which a put fails as a browser's does; refusal, where given, is what every
// open fails with.
export function cacheStorage(names = [], { roomFor = Infinity, refusal } = {}) {
  const caches = new Map(names.map((name) => [name, new Map()]));
  const urlOf = (key) => (typeof key === 'string' ? key : key.url);
  const held = () => [...caches.values()].reduce((sum, entries) => sum + entries.size, 0);
  const open = async (name) => {
    if (refusal !== undefined) {
      throw refusal;
    }
    if (!caches.has(name)) {
      caches.set(name, new Map());
    }
    const entries = caches.get(name);
    return {
      put: async (key, response) => {
        if (held() >= roomFor) {
          throw new DOMException('Quota exceeded.', 'QuotaExceededError');
        }
        entries.set(urlOf(key), response);
      },
      match: async (key) => entries.get(urlOf(key))?.clone(),
      keys: async () => [...entries.keys()].map((url) => new Request(url)),
    };
  };
  return {
    open,
    keys: async () => [...caches.keys()],
    match: async (key, { cacheName }) => caches.get(cacheName)?.get(urlOf(key))?.clone(),
    delete: async (name) => caches.delete(name),
    has: async (name) => caches.has(name),
    contents: (name) => caches.get(name),
  };
}

// The worker's global scope: its registration's scope, two open pages, the caches, and the
// network in front of a host; with routes, the browser's install event can add static routes, and
// state is the worker's own. What it does to its pages and to itself is kept in did, and what the
// network is asked in asked.
export function workerScope({ scope, host, caches = cacheStorage(), routes = false, state }) {
  const self = new EventTarget();
  const did = [];
  const pages = [0, 1].map((page) => ({
    postMessage: (message) => did.push(['post', page, message]),
  }));
  return Object.assign(self, network(host), {
    did,
    caches,
    registration: { scope },
    clients: {
      async matchAll(options) {
        did.push(['matchAll', options]);
        return pages;
      },
      async claim() {
        did.push(['claim', await caches.keys()]);
      },
    },
    skipWaiting: async () => did.push(['skipWaiting']),
    serviceWorker: { state },
    InstallEvent: routes ? { prototype: { addRoutes() {} } } : undefined,
  });
}
