// The site's static routes under Node: each cached file is routed to this release's cache by the
// URL that it is cached under, while the worker is not running, and no other URL is, whatever the
// folder's name (matched by URLPattern as a browser does); the routes are added as the release
// installs, where the browser has them, and never fail it; and each start of the active worker
// that routes caches the release again where a file of it is gone.
// Usage: node static_routes_test.mjs
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { URLPattern } from 'urlpattern-polyfill/urlpattern';
import { cacheName } from '../../app/web/release_cache.mjs';
import { CACHED_FILES, MANIFEST, PAGE } from '../../app/web/site_files.mjs';
import { staticRoutes, wireStaticRoutes } from '../../app/web/static_routes.mjs';
import {
  cacheStorage,
  digestsOf,
  releaseBytes,
  siteHost,
  unreachable,
  workerScope,
} from './worker_stand_ins.mjs';

const RELEASE = 'r2';
const BYTES = releaseBytes(RELEASE);
const DIGESTS = digestsOf(BYTES);

// The first route whose condition a GET of the URL meets, as the browser finds it, with the worker
// running or not.
const routeOf = (routes, url, running = false) =>
  routes.find(
    ({ condition }) =>
      new URLPattern(condition.urlPattern).test(url) &&
      [undefined, running ? 'running' : 'not-running'].includes(condition.runningStatus),
  );

describe('staticRoutes', () => {
  // Each URL relative to the scope, and whether the cache holds it under that very URL.
  const URLS = [
    ...CACHED_FILES.map((entry) => [entry.url, true]),
    ['?second=7', false],
    [PAGE.file, false],
    [`${PAGE.file}?second=7`, false],
    [`${MANIFEST.url}?v=2`, false],
    ['notes/', false],
    [`notes/${MANIFEST.url}`, false],
    [`${MANIFEST.url}.gz`, false],
    ['service-worker.js', false],
  ];
  // A folder, the root, and folders whose names hold URLPattern's own syntax.
  const SCOPES = [
    'https://games.quillmoor.test/tables/',
    'https://games.quillmoor.test/',
    'http://127.0.0.1:8080/:table/',
    'https://games.quillmoor.test/(1)+/',
    'https://games.quillmoor.test/*/',
    'https://games.quillmoor.test/a+b/',
  ];
  for (const scope of SCOPES) {
    test(`under ${scope}: the cached files alone, to this release's cache`, () => {
      const routes = staticRoutes(scope, RELEASE);
      const routed = URLS.map(([path]) => [
        path,
        routeOf(routes, new URL(path, scope).href) !== undefined,
      ]);
      assert.deepEqual(routed, URLS);
      for (const [path] of URLS) {
        const url = new URL(path, scope).href;
        assert.equal(routeOf(routes, url, true), undefined, `${url}, the worker running`);
      }
      for (const route of routes) {
        assert.deepEqual(route.source, { cacheName: cacheName(scope, RELEASE) });
        assert.equal(route.condition.runningStatus, 'not-running');
      }
    });
  }
  test("no other origin's URL, nor a folder beside the scope's", () => {
    const scope = 'https://games.quillmoor.test:8443/tables/';
    const routes = staticRoutes(scope, RELEASE);
    for (const other of [
      'https://elsewhere.test:8443/tables/',
      'http://games.quillmoor.test:8443/tables/',
      'https://games.quillmoor.test/tables/',
      'https://games.quillmoor.test:8443/tables2/',
      'https://games.quillmoor.test:8443/',
      'https://games.quillmoor.test:8443/xtables/',
    ]) {
      for (const entry of CACHED_FILES) {
        const url = new URL(entry.url, other).href;
        assert.equal(routeOf(routes, url), undefined, url);
      }
    }
  });
});

const SCOPE = 'https://games.quillmoor.test/tables/';
const at = (path) => new URL(path, SCOPE).href;
const NAME = cacheName(SCOPE, RELEASE);

// The worker's scope and its site, in a browser that routes or not, in the worker's state, with
// the release's cache whole, gone or short of a file, in front of its host or an unreachable one.
async function standIn({ routes = true, state = 'activated', cache = 'whole', host } = {}) {
  const self = workerScope({
    scope: SCOPE,
    host: host ?? siteHost(SCOPE, BYTES),
    caches: cacheStorage(cache === 'gone' ? [] : [NAME]),
    routes,
    state,
  });
  if (cache !== 'gone') {
    const kept = self.caches.contents(NAME);
    for (const entry of CACHED_FILES) {
      kept.set(at(entry.url), new Response(BYTES[entry.url]));
    }
    if (cache !== 'whole') {
      kept.delete(at(cache));
    }
  }
  const site = { fetch: self.fetch, caches: self.caches, scope: SCOPE, release: RELEASE };
  return { self, site: { ...site, digests: DIGESTS } };
}

function installEvent(addRoutes) {
  const event = Object.assign(new Event('install'), { held: [], added: [] });
  event.waitUntil = (promise) => event.held.push(promise);
  event.addRoutes = (routes) => {
    event.added.push(routes);
    return addRoutes();
  };
  return event;
}

const cachedUrls = (self) => [...(self.caches.contents(NAME)?.keys() ?? [])].sort();
const ALL_URLS = CACHED_FILES.map((entry) => at(entry.url)).sort();

describe('wireStaticRoutes', () => {
  test('the install adds the routes, and waits for them', async () => {
    const { self, site } = await standIn({ state: 'installing', cache: 'gone' });
    await wireStaticRoutes(self, site);
    let added;
    const event = installEvent(() => new Promise((resolve) => (added = resolve)));
    self.dispatchEvent(event);
    assert.deepEqual(event.added, [staticRoutes(SCOPE, RELEASE)]);
    assert.equal(event.held.length, 1);
    let held = false;
    event.held[0].then(() => (held = true));
    await Promise.resolve();
    assert.equal(held, false, 'the install waits until the routes are added');
    added();
    await event.held[0];
  });

  test('routes that the browser refuses are named on the console, and fail no install', async (t) => {
    const errors = t.mock.method(console, 'error', () => {});
    const { self, site } = await standIn({ state: 'installing', cache: 'gone' });
    await wireStaticRoutes(self, site);
    const event = installEvent(() => Promise.reject(new TypeError('bad pattern')));
    self.dispatchEvent(event);
    await event.held[0];
    assert.deepEqual(
      errors.mock.calls.map((call) => call.arguments),
      [["Quillmoor's files go through its worker: TypeError: bad pattern"]],
    );
  });

  // Where the browser routes nothing, the install adds nothing and a start checks nothing.
  for (const [what, prototype] of [
    ['no InstallEvent', undefined],
    ['an InstallEvent without addRoutes', {}],
  ]) {
    test(`${what}: no routes, and no check at a start`, async () => {
      const { self, site } = await standIn({ routes: false, cache: 'gone' });
      self.InstallEvent = prototype && { prototype };
      await wireStaticRoutes(self, site);
      const event = installEvent(() => assert.fail('routes added'));
      self.dispatchEvent(event);
      assert.deepEqual([event.added, event.held, self.asked], [[], [], []]);
    });
  }

  // What a start of the worker does, by its state and its cache.
  const STARTS = [
    ['active, its cache whole: nothing', {}, []],
    ['active, its cache gone: the release cached again', { cache: 'gone' }, ALL_URLS],
    ['active, one file gone: the release cached again', { cache: MANIFEST.url }, ALL_URLS],
    [
      'installing, no cache yet: nothing, the install caches it',
      { state: 'parsed', cache: 'gone' },
      [],
    ],
    [
      'waiting, its cache gone: nothing until it is active',
      { state: 'installed', cache: 'gone' },
      [],
    ],
  ];
  for (const [what, options, asked] of STARTS) {
    test(`a start, ${what}`, async () => {
      const { self, site } = await standIn(options);
      await wireStaticRoutes(self, site);
      assert.deepEqual(self.asked.map((request) => request.url).sort(), asked);
      if (asked.length > 0) {
        assert.deepEqual(cachedUrls(self), ALL_URLS);
      }
    });
  }

  test("a start that can't cache the release again says why on the console", async (t) => {
    const errors = t.mock.method(console, 'error', () => {});
    const { self, site } = await standIn({ cache: 'gone', host: unreachable });
    await wireStaticRoutes(self, site);
    assert.equal(errors.mock.callCount(), 1);
    assert.match(
      errors.mock.calls[0].arguments[0],
      /^Quillmoor can't be cached for use offline from /,
    );
    assert.equal(await self.caches.has(NAME), false, 'the check leaves no empty cache');
  });
});
