// The site's worker, which caches the site's files as the app and starts it from them at once
// (release_cache.mjs says how). A new release's worker, found by the browser's update check, installs
// in the background and waits: the page offers to start it, and it starts anyway at the next
// launch, once no page of the old release is open. It takes the worker's global scope and the
// release's name and the digests of the files it caches (service_worker.mjs), so that Node's tests
// run it on stand-ins.
import {
  answerFromCache,
  dropOlderReleases,
  cacheRelease,
  cacheKey,
  NOT_CACHED,
  START_NEW_RELEASE,
} from './release_cache.mjs';
import { wireStaticRoutes } from './static_routes.mjs';

export function wireWorker(self, release, digests) {
  const site = () => ({
    fetch: (request) => self.fetch(request),
    caches: self.caches,
    scope: self.registration.scope,
    release,
    digests,
  });

  // Says why on the worker's console and to every open page of the origin, which shows it where
  // the scope is its own: an install that fails is otherwise silent, and the browser tries again
  // at its next update check. why is the whole message, for a page that logs it.
  async function tellNotKept(failure) {
    console.error(failure.message);
    const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
    const told = {
      type: NOT_CACHED,
      why: failure.message,
      scope: self.registration.scope,
      reasons: failure.reasons,
    };
    for (const client of windows) {
      client.postMessage(told);
    }
    throw failure;
  }

  self.addEventListener('install', (event) => {
    event.waitUntil(cacheRelease(site()).catch(tellNotKept));
  });
  wireStaticRoutes(self, site());

  self.addEventListener('activate', (event) => {
    event.waitUntil(dropOlderReleases(site()).then(() => self.clients.claim()));
  });

  self.addEventListener('message', (event) => {
    if (event.data === START_NEW_RELEASE) {
      self.skipWaiting();
    }
  });

  let cachingAgain = null;
  function cacheAgain(event) {
    cachingAgain ??= cacheRelease(site())
      .catch((failure) => console.error(failure.message))
      .finally(() => {
        cachingAgain = null;
      });
    event.waitUntil(cachingAgain);
  }

  self.addEventListener('fetch', (event) => {
    const key = cacheKey(event.request, self.registration.scope);
    if (key !== null) {
      event.respondWith(answerFromCache(event.request, key, site(), () => cacheAgain(event)));
    }
  });
}
