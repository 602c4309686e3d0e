// The site worker's strategy, apart from the worker's globals, so that it runs under Node with
// stand-ins for the fetch, the caches and the registration's scope.
//
// The site's own files are the app, as an installed app's files are on its disk: they come from
// the cache at once, whatever the network does. A host that hangs, answers an error or a captive
// portal's page, or can't be reached never replaces the cached app, and a slow network never delays
// it. Each release is cached whole, in a cache named by the registration's scope and the release,
// filled when its worker installs, past the HTTP cache, each file checked to be a 200 from the
// site's own origin with the release's own bytes; a copy from a stale cache or a portal would
// otherwise be cached as the release. Activation drops the older releases of this scope alone:
// another scope's release, or another app's cache, is never touched, whatever its name. Every
// other URL goes to the network untouched, as if there were no worker.
import { CACHED_FILES, PAGE, PAGE_URLS } from './site_files.mjs';

// What the page posts to a waiting worker to start the new release it holds.
export const START_NEW_RELEASE = 'start-new-release';
// What the worker posts to the site's pages with the reason, where it can't cache a release.
export const NOT_CACHED = 'not-cached';

// Every cache of a scope starts with this; no URL holds a blank, so /v1/ stays apart from /v1/x/.
export const cachePrefix = (scope) => `quillmoor ${scope} `;
export const cacheName = (scope, release) => cachePrefix(scope) + release;

// The key that a request's answer is cached under, or null where the URL isn't one of the site's
// own files. The page answers under the folder's URL and under index.html, with any query: the
// replay links' ?second=N among them.
export function cacheKey(request, scope) {
  if (request.method !== 'GET') {
    return null;
  }
  const url = new URL(request.url);
  const query = url.search;
  url.search = '';
  url.hash = '';
  const at = (path) => new URL(path, scope).href;
  if (PAGE_URLS.some((path) => at(path) === url.href)) {
    return at(PAGE.url);
  }
  if (query !== '') {
    return null;
  }
  return CACHED_FILES.some((entry) => at(entry.url) === url.href) ? url.href : null;
}

const hex = (bytes) =>
  Array.from(new Uint8Array(bytes), (byte) => byte.toString(16).padStart(2, '0')).join('');

// One file of the release from the network, past the HTTP cache, as {response} with no redirect
// and the table's type, or as {why} it can't be cached. The page is tried under each of its URLs,
// since a host may answer only one of them.
async function fetchForCache(entry, { fetch, scope, digests }) {
  let why;
  for (const path of entry === PAGE ? PAGE_URLS : [entry.url]) {
    const url = new URL(path, scope).href;
    let response;
    try {
      response = await fetch(new Request(url, { cache: 'reload', credentials: 'same-origin' }));
    } catch (failure) {
      why = `${url}: the host can't be reached (${failure.message})`;
      continue;
    }
    const origin = new URL(response.url || url).origin;
    if (response.status !== 200) {
      why = `${url}: the host answered ${response.status}`;
    } else if (origin !== new URL(scope).origin) {
      why = `${url}: the host sent it from ${origin}`;
    } else {
      const body = await response.arrayBuffer();
      if (hex(await crypto.subtle.digest('SHA-256', body)) === digests[entry.url]) {
        return { response: new Response(body, { headers: { 'content-type': entry.type } }) };
      }
      why = `${url}: the host sent other bytes than this release's (a stale copy, or a portal's page)`;
    }
  }
  return { why };
}

// Caches the whole release in its cache, or fails with the reasons, caching none of it.
export async function cacheRelease(site) {
  const found = await Promise.all(CACHED_FILES.map((entry) => fetchForCache(entry, site)));
  const reasons = found.filter((file) => file.response === undefined).map((file) => file.why);
  if (reasons.length > 0) {
    throw new Error(`Quillmoor can't be cached for use offline: ${reasons.join('; ')}`);
  }
  const cache = await site.caches.open(cacheName(site.scope, site.release));
  for (const [i, entry] of CACHED_FILES.entries()) {
    await cache.put(new URL(entry.url, site.scope).href, found[i].response);
  }
}

export async function dropOlderReleases({ caches, scope, release }) {
  const current = cacheName(scope, release);
  for (const name of await caches.keys()) {
    if (name.startsWith(cachePrefix(scope)) && name !== current) {
      await caches.delete(name);
    }
  }
}

// The cached answer for a site's file, at once. Where the copy is gone (the browser cleared the
// cache, say), the network answers as it would with no worker, while the release is cached again
// in the background (cacheAgain), for the next visit offline.
export async function answerFromCache(request, key, site, cacheAgain) {
  // One call to the browser's caches on each fetch, where opening the cache first is another.
  const cached = await site.caches.match(key, { cacheName: cacheName(site.scope, site.release) });
  if (cached !== undefined) {
    return cached;
  }
  cacheAgain();
  return site.fetch(request);
}
