// The site worker's strategy under Node, on stand-ins for the network and the caches: the cached
// app answers at once whatever the network does, a release is cached only whole and as its own
// bytes from the network, never as a redirect or an older release's copy, and a release touches
// no cache but its own scope's older ones.
import assert from 'node:assert/strict';
import { extname } from 'node:path';
import { describe, test } from 'node:test';
import {
  answerFromCache,
  cacheName,
  dropOlderReleases,
  cacheRelease,
  cacheKey,
  NOT_CACHED,
  STALL_LIMIT_MS,
  START_NEW_RELEASE,
} from '../../app/web/release_cache.mjs';
import { CACHED_FILES, ICON, PAGE, SITE_FILES } from '../../app/web/site_files.mjs';
import {
  brokenBody,
  cacheStorage,
  digestsOf,
  fetched,
  hung,
  network,
  releaseBytes,
  siteHost,
  unreachable,
} from './worker_stand_ins.mjs';

const SCOPE = 'https://games.example/tables/quillmoor/';
const RELEASE = 'r1';
const BYTES = releaseBytes(RELEASE);
const DIGESTS = digestsOf(BYTES);
const at = (path) => new URL(path, SCOPE).href;
const hostOf = (bytes) => siteHost(SCOPE, bytes);
const SITE_HOST = hostOf(BYTES);

// A stall limit short enough for a test to wait out.
const STALL_MS = 20;

function siteOn(host, caches = cacheStorage()) {
  const site = { ...network(host), caches, scope: SCOPE, release: RELEASE, digests: DIGESTS };
  return { ...site, stallLimit: STALL_MS };
}

async function cachedSite(host = SITE_HOST) {
  const site = siteOn(host);
  await cacheRelease(site);
  return site;
}

describe('offline cacheKey', () => {
  // The site's own URLs, relative to the scope, with the key that each answer is cached under, and
  // other URLs of the scope, which go to the network.
  const OWN = [
    ['the start URL', './', './'],
    ['the page by its name', 'index.html', './'],
    ['a replay link', './?second=4240408716', './'],
    ['index.html with a replay and a hash', 'index.html?second=7#x', './'],
    ['the page with a hash', './#top', './'],
    ...CACHED_FILES.filter((entry) => entry !== PAGE).map((entry) => [
      entry.file,
      entry.url,
      entry.url,
    ]),
    ['an icon with a hash', 'quillmoor.svg#x', 'quillmoor.svg'],
  ];
  const NOT_OWN = [
    ['a cached file with a query', 'quillmoor.svg?v=2'],
    ['a name that only starts like one of ours', 'quillmoor.svg.gz'],
    ['the start of one of our names', 'quillmoor'],
    ['one of our names in a folder of the scope', 'icons/quillmoor.svg'],
    ['another page of the scope', 'notes/'],
    ['the worker itself', 'service-worker.js'],
  ];
  // In a folder of its origin and at its root: the one scope's URLs aren't the other's, nor those
  // of another origin or of a folder beside the scope.
  const SCOPES = [SCOPE, 'https://games.example/'];
  for (const scope of SCOPES) {
    const within = (path) => new URL(path, scope).href;
    const elsewhere = [
      ...SCOPES.filter((other) => other !== scope),
      scope.replace('games.example', 'elsewhere.example'),
      ...(new URL(scope).pathname === '/' ? [] : [scope.replace(/\/$/, '2/')]),
    ];
    describe(`under ${scope}`, () => {
      for (const [what, path, key] of OWN) {
        test(what, () => {
          assert.equal(cacheKey({ method: 'GET', url: within(path) }, scope), within(key));
          for (const base of elsewhere) {
            const url = new URL(path, base).href;
            assert.equal(cacheKey({ method: 'GET', url }, scope), null, url);
          }
        });
      }
      for (const [what, path] of NOT_OWN) {
        test(what, () => assert.equal(cacheKey({ method: 'GET', url: within(path) }, scope), null));
      }
    });
  }
  test('only GET is answered', () => {
    for (const method of ['HEAD', 'POST', 'PUT', 'DELETE']) {
      for (const path of ['./', 'quillmoor.svg']) {
        assert.equal(cacheKey({ method, url: at(path) }, SCOPE), null, `${method} ${path}`);
      }
    }
  });
});

describe('offline cacheRelease', () => {
  test('caches every file under its URL, the page under the folder', async () => {
    const site = await cachedSite();
    const cached = site.caches.contents(cacheName(SCOPE, RELEASE));
    assert.deepEqual([...cached.keys()].sort(), CACHED_FILES.map((entry) => at(entry.url)).sort());
    for (const entry of CACHED_FILES) {
      const response = cached.get(at(entry.url));
      assert.equal(await response.clone().text(), BYTES[entry.url]);
      assert.equal(response.headers.get('content-type'), entry.type);
    }
  });

  test('fetches past the HTTP cache, within the site', async () => {
    const { asked } = await cachedSite();
    assert.ok(asked.every((request) => request.cache === 'reload'));
    assert.ok(asked.every((request) => request.credentials === 'same-origin'));
  });

  // Each host caches the page, from whichever of its URLs answers.
  const hosts = [
    [
      'a host without directory index',
      (url) => (url === SCOPE ? fetched('no index', { status: 404, url }) : SITE_HOST(url)),
    ],
    [
      'a pretty-URL host, index.html redirected to the folder',
      (url) =>
        url === at(PAGE.file)
          ? fetched(BYTES[PAGE.url], { url: SCOPE, redirected: true })
          : SITE_HOST(url),
    ],
    [
      'a host that redirects the folder to index.html',
      (url) =>
        url === SCOPE
          ? fetched(BYTES[PAGE.url], { url: at(PAGE.file), redirected: true })
          : SITE_HOST(url),
    ],
  ];
  for (const [what, host] of hosts) {
    test(`${what}: the page is cached, not as a redirect`, async () => {
      const site = await cachedSite(host);
      const page = await site.caches.contents(cacheName(SCOPE, RELEASE)).get(SCOPE);
      assert.equal(page.redirected, false);
      assert.equal(await page.clone().text(), BYTES[PAGE.url]);
    });
  }

  // What stops a release from being cached, and what the reason must say: each names its file.
  const icon = (answer) => (url) => (url.endsWith('.svg') ? answer(url) : SITE_HOST(url));
  const faults = [
    [
      'an unreachable host',
      unreachable,
      /index\.html: the host can't be reached \(Failed to fetch\)/,
    ],
    ['a 500', (url) => fetched('oops', { status: 500, url }), /index\.html: the host answered 500/],
    [
      'a missing icon',
      icon((url) => fetched('', { status: 404, url })),
      /offline from \S+: quillmoor\.svg: the host answered 404$/,
    ],
    [
      'every icon missing, each named apart',
      (url) => (/\.(svg|png)$/.test(url) ? fetched('', { status: 404, url }) : SITE_HOST(url)),
      /svg: the host answered 404; \S+\.png: the host answered 404; /,
    ],
    [
      'an answer without a body',
      icon((url) => fetched(null, { url })),
      /: quillmoor\.svg: the host sent other bytes than this release's/,
    ],
    ["a portal's 200 login page", (url) => fetched('<h1>Log in</h1>', { url }), /other bytes/],
    [
      'a redirect to another origin',
      (url) => fetched(BYTES[PAGE.url], { url: 'https://portal.example/login', redirected: true }),
      /index\.html: the host sent it from https:\/\/portal\.example/,
    ],
    [
      'a body cut off mid-way',
      icon((url) => fetched(brokenBody('<svg'), { url })),
      /: quillmoor\.svg: its download broke off \(Failed to fetch\)$/,
    ],
    [
      'a host that never answers',
      icon(hung),
      /: quillmoor\.svg: the host sent nothing for 0\.02 s$/,
    ],
    [
      'a body that stops mid-way',
      icon((url) => fetched(brokenBody('<svg', { stall: true }), { url })),
      /: quillmoor\.svg: the host sent nothing for 0\.02 s$/,
    ],
  ];
  for (const [what, host, reason] of faults) {
    test(`${what}: nothing is cached, and the reason says why`, async () => {
      const site = siteOn(host);
      const failure = await cacheRelease(site).then(assert.fail, (rejected) => rejected);
      assert.match(failure.message, reason);
      assert.match(failure.message, /^Quillmoor can't be cached for use offline from /);
      assert.equal(
        failure.message,
        `Quillmoor can't be cached for use offline from ${SCOPE}: ${failure.reasons.join('; ')}`,
      );
      assert.equal(await site.caches.has(cacheName(SCOPE, RELEASE)), false);
    });
  }

  test('a stalled file is given up, its fetch aborted, and the others are not', async () => {
    const site = siteOn(icon(hung));
    await assert.rejects(cacheRelease(site));
    const aborted = site.asked.filter((request) => request.signal.aborted);
    assert.deepEqual(
      aborted.map((request) => request.url),
      [at('quillmoor.svg')],
    );
  });

  // The icon's body sent a part at a time, each just within the limit, by a clock of the test's.
  test("the stall limit is each part's, not the whole file's", async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout'] });
    let body;
    const stream = new ReadableStream({ start: (controller) => (body = controller) });
    const { stallLimit, ...site } = {
      ...siteOn(icon((url) => fetched(stream, { url }))),
      digests: { ...DIGESTS, [ICON.url]: digestsOf({ icon: 'abc' }).icon },
    };
    const caching = cacheRelease(site);
    const settle = async () => {
      for (let turn = 0; turn < 20; ++turn) {
        await new Promise((resolve) => setImmediate(resolve));
      }
    };
    for (const part of 'abc') {
      await settle();
      t.mock.timers.tick(STALL_LIMIT_MS - 1);
      body.enqueue(new TextEncoder().encode(part));
    }
    await settle();
    body.close();
    await caching;
    const cached = site.caches.contents(cacheName(SCOPE, RELEASE)).get(at(ICON.url));
    assert.equal(await cached.text(), 'abc');
  });

  // A browser that refuses to keep a file, as over its quota, keeps none of the release, and no
  // other cache is touched.
  const refusals = [
    [
      'a quota that fills at the third file',
      { roomFor: 3 },
      /offline from \S+: quillmoor\.svg: the browser has no room left for it \(Quota exceeded\.\)$/,
    ],
    [
      'a cache refused',
      { refusal: new DOMException('The operation is insecure.', 'SecurityError') },
      /: its cache: the browser refused to keep it \(SecurityError: The operation is insecure\.\)$/,
    ],
  ];
  for (const [what, options, reason] of refusals) {
    test(`${what}: nothing is kept, and the reason says why`, async () => {
      const older = cacheName(SCOPE, 'r0');
      const caches = cacheStorage([older], options);
      caches.contents(older)?.set(at(PAGE.url), 'older page');
      const site = siteOn(SITE_HOST, caches);
      const failure = await cacheRelease(site).then(assert.fail, (rejected) => rejected);
      assert.match(failure.message, reason);
      assert.deepEqual(failure.reasons, [failure.message.split(`${SCOPE}: `)[1]]);
      assert.deepEqual(await caches.keys(), [older]);
    });
  }

  // Each file is held to its own digest: an older release's copy of any one of them, or a digest
  // that the release lacks, keeps the whole release out.
  const OLDER_BYTES = releaseBytes('r0');
  for (const entry of CACHED_FILES) {
    test(`an older ${entry.file} alone: nothing is cached, and the reason names it`, async () => {
      const site = siteOn(hostOf({ ...BYTES, [entry.url]: OLDER_BYTES[entry.url] }));
      await assert.rejects(
        cacheRelease(site),
        new RegExp(
          `offline from \\S+: ${entry.file.replaceAll('.', '\\.')}: [^;]*other bytes[^;]*$`,
        ),
      );
      assert.equal(await site.caches.has(cacheName(SCOPE, RELEASE)), false);
    });
  }
  test('digests of the page alone: nothing is cached', async () => {
    const site = { ...siteOn(SITE_HOST), digests: { [PAGE.url]: DIGESTS[PAGE.url] } };
    await assert.rejects(cacheRelease(site), /other bytes/);
    assert.equal(await site.caches.has(cacheName(SCOPE, RELEASE)), false);
  });

  test('a release cached again over the quota keeps the copies it had', async () => {
    const name = cacheName(SCOPE, RELEASE);
    const caches = cacheStorage([name], { roomFor: 1 });
    caches.contents(name).set(at(ICON.url), 'the icon still cached');
    await assert.rejects(cacheRelease(siteOn(SITE_HOST, caches)), /no room left/);
    assert.deepEqual(
      [...caches.contents(name).entries()],
      [[at(ICON.url), 'the icon still cached']],
    );
  });
});

describe('offline answer', () => {
  // Whatever the network does once the release is cached, the cached app answers, and the network
  // isn't asked.
  const networks = [
    ['unreachable', unreachable],
    ['hung', hung],
    ['a 500', (url) => fetched('oops', { status: 500, url })],
    ['a 404', (url) => fetched('gone', { status: 404, url })],
    ["a portal's 200 page", (url) => fetched('<h1>Log in</h1>', { url })],
    ['a redirect', (url) => fetched('moved', { url: 'https://portal.example/', redirected: true })],
  ];
  for (const [what, host] of networks) {
    test(`the network ${what}: the cached page, at once`, async () => {
      const cached = await cachedSite();
      const site = { ...cached, ...network(host) };
      const request = { method: 'GET', url: at('./?second=7'), mode: 'navigate' };
      const response = await answerFromCache(request, cacheKey(request, SCOPE), site, () =>
        assert.fail('cached again'),
      );
      assert.equal(await response.text(), BYTES[PAGE.url]);
      assert.equal(response.redirected, false);
      assert.deepEqual(site.asked, []);
    });
  }

  // Where the copy is gone, the network is asked the very request that the page made, with its
  // mode and headers, so a navigation's redirect stays the browser's to follow, and its answer or
  // its failure is the page's, as with no worker; whichever, the release is cached again, once.
  const gone = [
    ['answers', SITE_HOST, 200],
    ['answers a 404', (url) => fetched('gone', { status: 404, url }), 404],
    ['is unreachable', unreachable, 'Failed to fetch'],
  ];
  for (const [what, host, outcome] of gone) {
    test(`a missing copy, and the network ${what}`, async () => {
      const site = siteOn(host);
      const request = new Request(at('quillmoor.svg'), {
        mode: 'no-cors',
        headers: { accept: 'image/svg+xml' },
      });
      let cachedAgain = 0;
      const answered = await answerFromCache(request, at('quillmoor.svg'), site, () => {
        cachedAgain += 1;
      }).then(
        (response) => response.status,
        (failure) => failure.message,
      );
      assert.equal(answered, outcome);
      assert.equal(cachedAgain, 1);
      assert.equal(site.asked.length, 1);
      assert.equal(site.asked[0], request);
    });
  }
});

describe('offline dropOlderReleases', () => {
  test("drops this scope's older releases alone", async () => {
    const others = [
      cacheName('https://games.example/tables/', 'r0'),
      cacheName('https://games.example/', 'r0'),
      cacheName(`${SCOPE}v2/`, 'r0'),
      'quillmoor-0123456789abcdef',
      'another-app-v3',
    ];
    const caches = cacheStorage([cacheName(SCOPE, 'r0'), cacheName(SCOPE, RELEASE), ...others]);
    await dropOlderReleases({ caches, scope: SCOPE, release: RELEASE });
    assert.deepEqual((await caches.keys()).sort(), [cacheName(SCOPE, RELEASE), ...others].sort());
  });
});

describe('offline a new release', () => {
  test('is fetched whole beside the older, which answers until it activates', async () => {
    const older = await cachedSite();
    const newBytes = releaseBytes('r2');
    const newer = {
      ...siteOn(hostOf(newBytes), older.caches),
      release: 'r2',
      digests: digestsOf(newBytes),
    };
    await cacheRelease(newer);
    assert.deepEqual(
      newer.asked.map((request) => request.url).sort(),
      CACHED_FILES.map((entry) => at(entry.url)).sort(),
    );
    const request = { method: 'GET', url: SCOPE, mode: 'navigate' };
    const pageOf = async (site) =>
      (await answerFromCache(request, SCOPE, site, () => assert.fail('cached again'))).text();
    assert.equal(await pageOf(older), BYTES[PAGE.url]);
    assert.equal(await pageOf(newer), newBytes[PAGE.url]);
    await dropOlderReleases(newer);
    assert.deepEqual(await older.caches.keys(), [cacheName(SCOPE, 'r2')]);
  });
});

describe('offline messages', () => {
  // A page of one release asks a waiting worker of the next to start, and hears why an installing
  // one can't cache its release, so no release may change these words.
  test('are the words of every release', () => {
    assert.equal(START_NEW_RELEASE, 'start-new-release');
    assert.equal(NOT_CACHED, 'not-cached');
  });
});

describe('offline site files', () => {
  // The type that each file's extension names, which its cached copy is served as offline.
  const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.webmanifest': 'application/manifest+json',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.js': 'text/javascript; charset=utf-8',
  };
  test('each is asked for by its name, the page by its folder, and typed by its extension', () => {
    for (const entry of SITE_FILES) {
      assert.equal(at(entry.url), entry === PAGE ? SCOPE : at(entry.file), entry.file);
      assert.equal(entry.type, TYPES[extname(entry.file)], entry.file);
    }
  });
});
