// The site's worker, which keeps the site's files as the app and starts it from them at once
// (offline.mjs says how). A new release's worker, found by the browser's update check, installs
// in the background and waits: the page offers to start it, and it starts anyway at the next
// launch, once no page of the old release is open. It takes the worker's global scope and the
// release's name and the digests of the files it keeps (service-worker.mjs), so that Node's tests
// run it on stand-ins.
import {
  answer,
  dropOlderReleases,
  keepRelease,
  keptKey,
  NOT_KEPT,
  START_NEW_RELEASE,
} from './offline.mjs';

export function wireWorker(self, release, digests) {
  const site = () => ({
    fetch: (request) => self.fetch(request),
    caches: self.caches,
    scope: self.registration.scope,
    release,
    digests,
  });

  // Says why on the worker's console and on the console of every open page of the site: an
  // install that fails is otherwise silent, and the browser tries again at its next update check.
  async function tellNotKept(failure) {
    console.error(failure.message);
    const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
    for (const client of windows) {
      client.postMessage({ type: NOT_KEPT, why: failure.message });
    }
    throw failure;
  }

  self.addEventListener('install', (event) => {
    event.waitUntil(keepRelease(site()).catch(tellNotKept));
  });

  self.addEventListener('activate', (event) => {
    event.waitUntil(dropOlderReleases(site()).then(() => self.clients.claim()));
  });

  self.addEventListener('message', (event) => {
    if (event.data === START_NEW_RELEASE) {
      self.skipWaiting();
    }
  });

  let keepingAgain = null;
  function keepAgain(event) {
    keepingAgain ??= keepRelease(site())
      .catch((failure) => console.error(failure.message))
      .finally(() => {
        keepingAgain = null;
      });
    event.waitUntil(keepingAgain);
  }

  self.addEventListener('fetch', (event) => {
    const key = keptKey(event.request, self.registration.scope);
    if (key !== null) {
      event.respondWith(answer(event.request, key, site(), () => keepAgain(event)));
    }
  });
}
