// The site worker's strategy, apart from the worker's globals, so that it runs under Node with
// stand-ins for the fetch, the caches and the registration's scope.
//
// The site's own files are the app, as an installed app's files are on its disk: they come from
// the cache at once, whatever the network does. A host that hangs, answers an error or a captive
// portal's page, or can't be reached never replaces the cached app, and a slow network never delays
// it. Each release is cached whole, in a cache named by the registration's scope and the release,
// filled when its worker installs, past the HTTP cache, each file checked to be a 200 from the
// site's own origin with the release's own bytes; a copy from a stale cache or a portal would
// otherwise be cached as the release. A release that can't be cached whole (a file missing,
// stalled or cut off, a browser with no room) leaves no cache, and each reason names its file.
// Activation drops the older releases of this scope alone:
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

// A file that sends nothing for this long, neither its answer nor the next part of its body, has
// stalled, and the release isn't cached. A slow network still sends, and 30 s is far within the
// time that browsers give an install (Chromium ends an event after 5 minutes), so the page hears
// why while the person is still there.
export const STALL_LIMIT_MS = 30000;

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

// Each network step of one file (its answer, then each part of its body) within the stall limit:
// a step that takes longer fails, and aborts the file's fetch. The step fails by itself as well,
// for a host that hears no abort, as a stand-in's may.
function stallGuard(limit) {
  const controller = new AbortController();
  let stalled = false;
  const step = (promise) =>
    new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        stalled = true;
        controller.abort();
        reject(controller.signal.reason);
      }, limit);
      promise.then(resolve, reject).finally(() => clearTimeout(timer));
    });
  // Why a step failed, in the words that the file's reason gives otherwise.
  const why = (failure, otherwise) =>
    stalled ? `the host sent nothing for ${limit / 1000} s` : `${otherwise} (${failure.message})`;
  return { signal: controller.signal, step, why };
}

// An answer's whole body, each part within the guard's limit; an answer may have none.
async function bodyOf(response, step) {
  if (response.body === null) {
    return new ArrayBuffer(0);
  }
  const reader = response.body.getReader();
  const parts = [];
  for (;;) {
    const { done, value } = await step(reader.read());
    if (done) {
      return new Blob(parts).arrayBuffer();
    }
    parts.push(value);
  }
}

// Why an answer from the URL isn't the file to cache, or '' where it may be.
function faultOf(response, url) {
  if (response.status !== 200) {
    return `the host answered ${response.status}`;
  }
  const origin = new URL(response.url || url).origin;
  return origin === new URL(url).origin ? '' : `the host sent it from ${origin}`;
}

// One file of the release from the network, past the HTTP cache, as {response} with no redirect
// and the table's type, or as {why} it can't be cached, which names the file. The page is tried
// under each of its URLs, since a host may answer only one of them; its reason is the last one's.
async function fetchForCache(entry, { fetch, scope, digests, stallLimit = STALL_LIMIT_MS }) {
  let why;
  for (const path of entry === PAGE ? PAGE_URLS : [entry.url]) {
    const url = new URL(path, scope).href;
    const guard = stallGuard(stallLimit);
    const request = new Request(url, {
      cache: 'reload',
      credentials: 'same-origin',
      signal: guard.signal,
    });
    let response;
    try {
      response = await guard.step(fetch(request));
    } catch (failure) {
      why = guard.why(failure, "the host can't be reached");
      continue;
    }
    why = faultOf(response, url);
    if (why !== '') {
      continue;
    }
    let body;
    try {
      body = await bodyOf(response, guard.step);
    } catch (failure) {
      why = guard.why(failure, 'its download broke off');
      continue;
    }
    if (hex(await crypto.subtle.digest('SHA-256', body)) === digests[entry.url]) {
      return { response: new Response(body, { headers: { 'content-type': entry.type } }) };
    }
    why = "the host sent other bytes than this release's (a stale copy, or a portal's page)";
  }
  return { why: `${entry.file}: ${why}` };
}

// Why the browser refused to keep a file.
const refusalOf = (failure) =>
  failure.name === 'QuotaExceededError'
    ? `the browser has no room left for it (${failure.message})`
    : `the browser refused to keep it (${failure.name}: ${failure.message})`;

// Caches the whole release in its cache, or fails with the reasons, each naming its file (in the
// error's reasons, and in its message), and leaves no new cache: one that the browser refused to
// fill, as over its quota, is deleted. A release cached again keeps the copies it still had.
export async function cacheRelease(site) {
  const found = await Promise.all(CACHED_FILES.map((entry) => fetchForCache(entry, site)));
  const reasons = found.filter((file) => file.response === undefined).map((file) => file.why);
  if (reasons.length === 0) {
    const name = cacheName(site.scope, site.release);
    const had = await site.caches.has(name);
    let entry;
    try {
      const cache = await site.caches.open(name);
      for (const [i, file] of CACHED_FILES.entries()) {
        entry = file;
        await cache.put(new URL(file.url, site.scope).href, found[i].response);
      }
      return;
    } catch (failure) {
      if (!had) {
        await site.caches.delete(name);
      }
      reasons.push(`${entry?.file ?? 'its cache'}: ${refusalOf(failure)}`);
    }
  }
  const message = `Quillmoor can't be cached for use offline from ${site.scope}: ${reasons.join('; ')}`;
  throw Object.assign(new Error(message), { reasons });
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
