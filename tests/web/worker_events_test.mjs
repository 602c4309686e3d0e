// The site worker's events under Node, on a stand-in for its global scope, with the network and
// the caches behind it: install caches the release, with its static routes where the browser has
// them, or tells every page why not, activate drops the older releases before it claims the pages,
// the page's asking starts a waiting release, and a fetch of a site's file is answered from the
// cache, or from the network while the release is cached again once.
// Usage: node worker_events_test.mjs
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  cacheName,
  NOT_CACHED,
  STALL_LIMIT_MS,
  START_NEW_RELEASE,
} from '../../app/web/release_cache.mjs';
import { CACHED_FILES, MANIFEST } from '../../app/web/site_files.mjs';
import { staticRoutes } from '../../app/web/static_routes.mjs';
import { wireWorker } from '../../app/web/worker_events.mjs';
import {
  cacheStorage,
  digestsOf,
  hung,
  releaseBytes,
  siteHost,
  unreachable,
  workerScope,
} from './worker_stand_ins.mjs';

const SCOPE = 'https://games.quillmoor.test/tables/';
const RELEASE = 'r2';
const OLDER = cacheName(SCOPE, 'r1');
// Another site's folder on the same host, whose release this one leaves alone.
const OTHER_SCOPE = cacheName(`${SCOPE}other/`, 'r1');
const BYTES = releaseBytes(RELEASE);
const DIGESTS = digestsOf(BYTES);
const at = (path) => new URL(path, SCOPE).href;

// The worker's global scope, in front of the host of this release, or of an unreachable one.
const standInScope = ({ broken = false, host, caches = [], routes = false } = {}) =>
  workerScope({
    scope: SCOPE,
    host: host ?? (broken ? unreachable : siteHost(SCOPE, BYTES)),
    caches: cacheStorage(caches),
    routes,
  });
const cachedUrls = (self, name) => [...(self.caches.contents(name)?.keys() ?? [])];

// An event that the worker may hold open (waitUntil) or answer (respondWith).
function workerEvent(type, fields = {}) {
  const event = Object.assign(new Event(type), fields, { held: [], answered: [] });
  event.waitUntil = (promise) => event.held.push(promise);
  event.respondWith = (promise) => event.answered.push(promise);
  return event;
}

const dispatched = (self, type, fields) => {
  const event = workerEvent(type, fields);
  self.dispatchEvent(event);
  return event;
};
const KEPT_URLS = CACHED_FILES.map(({ url }) => at(url));
// How often the network was asked for each URL.
function askedCounts(self) {
  const counts = {};
  for (const { url } of self.asked) {
    counts[url] = (counts[url] ?? 0) + 1;
  }
  return counts;
}
// Each cached file asked for once, as caching the release asks, and the manifest as often again as
// the network answered it.
const keptOnce = (answered) => ({
  ...Object.fromEntries(KEPT_URLS.map((url) => [url, 1])),
  [at(MANIFEST.url)]: 1 + answered,
});

describe('worker_events.mjs', () => {
  test('install caches the whole release in its own cache', async () => {
    const self = standInScope();
    wireWorker(self, RELEASE, DIGESTS);
    const install = dispatched(self, 'install');
    await Promise.all(install.held);
    assert.deepEqual(cachedUrls(self, cacheName(SCOPE, RELEASE)), KEPT_URLS);
  });

  test('where the browser routes, the install adds the routes to its own cache as it caches it', async () => {
    const self = standInScope({ routes: true });
    wireWorker(self, RELEASE, DIGESTS);
    const added = [];
    const install = dispatched(self, 'install', {
      addRoutes: async (routes) => added.push(routes),
    });
    await Promise.all(install.held);
    assert.deepEqual(added, [staticRoutes(SCOPE, RELEASE)]);
    assert.deepEqual(cachedUrls(self, cacheName(SCOPE, RELEASE)), KEPT_URLS);
  });

  test("an install that can't cache the release fails, and every page is told why", async (t) => {
    const errors = t.mock.method(console, 'error', () => {});
    const self = standInScope({ broken: true });
    wireWorker(self, RELEASE, DIGESTS);
    const install = dispatched(self, 'install');
    assert.equal(install.held.length, 1);
    const failure = await install.held[0].then(
      () => null,
      (reason) => reason,
    );
    assert.match(failure.message, /^Quillmoor can't be cached for use offline from /);
    assert.deepEqual(
      errors.mock.calls.map((call) => call.arguments),
      [[failure.message]],
    );
    const told = self.did.filter(([what]) => what === 'matchAll' || what === 'post');
    const message = {
      type: NOT_CACHED,
      why: failure.message,
      scope: SCOPE,
      reasons: failure.reasons,
    };
    assert.deepEqual(told, [
      ['matchAll', { type: 'window', includeUncontrolled: true }],
      ['post', 0, message],
      ['post', 1, message],
    ]);
    assert.equal(failure.reasons.length, CACHED_FILES.length, 'a reason for each file');
    assert.deepEqual(cachedUrls(self, cacheName(SCOPE, RELEASE)), []);
  });

  test('an install whose host stalls gives up at the stall limit, and every page is told', async (t) => {
    t.mock.method(console, 'error', () => {});
    t.mock.timers.enable({ apis: ['setTimeout'] });
    const site = siteHost(SCOPE, BYTES);
    const self = standInScope({ host: (url) => (url === at(MANIFEST.url) ? hung() : site(url)) });
    wireWorker(self, RELEASE, DIGESTS);
    const install = dispatched(self, 'install');
    const failed = install.held[0].then(assert.fail, (failure) => failure);
    await new Promise((resolve) => setImmediate(resolve));
    const manifest = self.asked.find((request) => request.url === at(MANIFEST.url));
    t.mock.timers.tick(STALL_LIMIT_MS - 1);
    assert.equal(manifest.signal.aborted, false, 'waited for until the limit');
    t.mock.timers.tick(1);
    assert.equal(manifest.signal.aborted, true, 'given up at the limit');
    const failure = await failed;
    assert.deepEqual(failure.reasons, [`${MANIFEST.file}: the host sent nothing for 30 s`]);
    assert.equal(self.did.filter(([what]) => what === 'post').length, 2);
  });

  test("activate drops this scope's older releases, then claims the pages", async () => {
    const self = standInScope({ caches: [OLDER, OTHER_SCOPE, cacheName(SCOPE, RELEASE)] });
    wireWorker(self, RELEASE, DIGESTS);
    await Promise.all(dispatched(self, 'activate').held);
    assert.deepEqual(self.did, [['claim', [OTHER_SCOPE, cacheName(SCOPE, RELEASE)]]]);
  });

  test("only the page's asking starts a waiting release", () => {
    const self = standInScope();
    wireWorker(self, RELEASE, DIGESTS);
    for (const data of ['other', { type: START_NEW_RELEASE }, START_NEW_RELEASE]) {
      dispatched(self, 'message', { data });
    }
    assert.deepEqual(self.did, [['skipWaiting']]);
  });

  test("a site's file comes from the cache, and any other URL from the network untouched", async () => {
    const self = standInScope();
    wireWorker(self, RELEASE, DIGESTS);
    await Promise.all(dispatched(self, 'install').held);
    self.asked.length = 0;
    const page = dispatched(self, 'fetch', { request: new Request(`${SCOPE}?second=7`) });
    assert.equal(await (await page.answered[0]).text(), BYTES['./']);
    const elsewhere = dispatched(self, 'fetch', { request: new Request(`${SCOPE}notes/`) });
    assert.deepEqual([elsewhere.answered, elsewhere.held, self.did, self.asked], [[], [], [], []]);
  });

  test('a copy that is gone is answered by the network, and the release cached again once', async () => {
    const self = standInScope();
    wireWorker(self, RELEASE, DIGESTS);
    const request = () => ({ request: new Request(at(MANIFEST.url)) });
    const first = dispatched(self, 'fetch', request());
    const second = dispatched(self, 'fetch', request());
    const answers = await Promise.all([...first.answered, ...second.answered]);
    assert.deepEqual(await Promise.all(answers.map((response) => response.text())), [
      BYTES[MANIFEST.url],
      BYTES[MANIFEST.url],
    ]);
    // The network is asked each page's own request, as with no worker.
    assert.ok([first, second].every((event) => self.asked.includes(event.request)));
    assert.equal(first.held.length, 1);
    assert.deepEqual(second.held, first.held, 'both fetches wait for the one caching');
    await first.held[0];
    assert.deepEqual(cachedUrls(self, cacheName(SCOPE, RELEASE)), KEPT_URLS);
    assert.deepEqual(askedCounts(self), keptOnce(2));

    // Cached, the copy answers; gone again, the release is cached again.
    self.asked.length = 0;
    await dispatched(self, 'fetch', request()).answered[0];
    assert.deepEqual(askedCounts(self), {});
    await self.caches.delete(cacheName(SCOPE, RELEASE));
    const later = dispatched(self, 'fetch', request());
    await later.answered[0];
    await Promise.all(later.held);
    assert.deepEqual(askedCounts(self), keptOnce(1));
  });

  test('a caching again that fails is named on the console, and holds the fetch no longer', async (t) => {
    const errors = t.mock.method(console, 'error', () => {});
    const self = standInScope();
    wireWorker(self, RELEASE, { ...DIGESTS, [MANIFEST.url]: 'another digest' });
    const event = dispatched(self, 'fetch', { request: new Request(at(MANIFEST.url)) });
    await event.answered[0];
    await Promise.all(event.held);
    assert.equal(errors.mock.callCount(), 1);
    assert.match(
      errors.mock.calls[0].arguments[0],
      /^Quillmoor can't be cached for use offline from /,
    );
  });
});
