// What each static host of hosts.mjs answers, served a small folder: the root, a subfolder's URL
// with and without its slash, its index.html by name, a missing file, the manifest's and the
// worker's types, and a revalidation with the validators it sent; for the test host, each habit's
// answers. A host's
// broken configuration (a wrong root, a lost index or MIME table) shows here in a moment, rather
// than as a site test that waits in a browser.
// Usage: node hosts_test.mjs HOST   (skipped, status 77, where the host is not installed)
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { skip } from './checks.mjs';
import { freePort } from './engines.mjs';
import { HOSTS, startHost } from './hosts.mjs';

// The hanging host must not answer within half a second; any other answer may take long on a
// loaded machine.
const HANG_LIMIT_MS = 500;
const ANSWER_LIMIT_MS = 10000;
const LONG_AGO = new Date('2026-01-01T00:00:00Z');
// A replay link's query must survive every redirect.
const REQUESTS = {
  root: '/',
  folder: '/tables/quillmoor/?second=3',
  index: '/tables/quillmoor/index.html?second=3',
  bare: '/tables/quillmoor?second=3',
  missing: '/tables/quillmoor/missing.html',
};
// Each answer as status, then where it redirects, the fixture's page it serves, or the type of
// any other body it has.
const SERVED = {
  root: '200 root',
  folder: '200 sub',
  index: '200 sub',
  bare: '301 /tables/quillmoor/?second=3',
  missing: '404 text/html',
};
const SERVERS = {
  nginx: {
    answers: SERVED,
    // Debian's /etc/nginx/mime.types has no .webmanifest.
    manifest: 'application/octet-stream',
    worker: 'application/javascript',
    validators: ['etag', 'last-modified'],
    revalidated: 304,
  },
  apache: {
    answers: SERVED,
    manifest: 'application/manifest+json',
    worker: 'text/javascript',
    validators: ['etag', 'last-modified'],
    // mod_deflate's ETag for a compressed answer ends in -gzip, which Apache matches no more.
    revalidated: 200,
  },
  lighttpd: {
    answers: SERVED,
    manifest: 'application/manifest+json',
    worker: 'text/javascript',
    validators: ['etag', 'last-modified'],
    revalidated: 304,
  },
  python: {
    answers: SERVED,
    manifest: 'application/manifest+json',
    worker: 'text/javascript',
    validators: ['last-modified'],
    revalidated: 304,
  },
  serve: {
    answers: {
      ...SERVED,
      index: '301 /tables/quillmoor/index',
      bare: '200 sub',
      missing: '301 /tables/quillmoor/missing',
    },
    manifest: 'application/manifest+json; charset=utf-8',
    worker: 'application/javascript; charset=utf-8',
    validators: ['etag'],
    revalidated: 304,
  },
  test: {
    answers: { ...SERVED, missing: '404' },
    manifest: 'application/manifest+json',
    worker: 'text/javascript; charset=utf-8',
    validators: ['etag'],
    revalidated: 304,
  },
};
const page = (status) => Object.fromEntries(Object.keys(REQUESTS).map((name) => [name, status]));
const TEST_HABITS = {
  pretty: { ...SERVERS.test.answers, index: '301 /tables/quillmoor/?second=3' },
  'index-redirect': {
    ...SERVERS.test.answers,
    root: '302 /index.html',
    folder: '302 /tables/quillmoor/index.html?second=3',
  },
  'no-index': { ...SERVERS.test.answers, root: '404', folder: '404' },
  'strip-slash': {
    ...SERVERS.test.answers,
    folder: '301 /tables/quillmoor?second=3',
    bare: '200 sub',
  },
  stall: SERVERS.test.answers,
  'worker-as-text': SERVERS.test.answers,
  'status-500': page('500 text/html'),
  'status-404': page('404 text/html'),
  portal: page('200 text/html'),
  away: Object.fromEntries(
    Object.entries(REQUESTS).map(([name, path]) => [name, `302 http://127.0.0.2:PORT${path}`]),
  ),
  hang: page('no answer'),
};

const name = process.argv[2];
if (HOSTS[name] === undefined) {
  throw new Error(`usage: node hosts_test.mjs HOST, one of ${Object.keys(HOSTS).join(', ')}`);
}

// The fixture: a page at the root and one in a subfolder, with a manifest, in a folder of mode
// 700, as a test's temp folder is. Each page is long enough to be compressed, as the site's are,
// and changed long ago, so that no host weakens its ETag for a change in the last second.
const FIXTURE_PAGES = { 'index.html': 'root', 'tables/quillmoor/index.html': 'sub' };
const PADDING = ' '.repeat(200);
const work = mkdtempSync(join(tmpdir(), 'quillmoor-hosts-'));
const folder = join(work, 'site');
mkdirSync(join(folder, 'tables/quillmoor'), { recursive: true });
for (const [path, text] of Object.entries(FIXTURE_PAGES)) {
  writeFileSync(join(folder, path), `${text}\n${PADDING}`);
  utimesSync(join(folder, path), LONG_AGO, LONG_AGO);
}
writeFileSync(join(folder, 'tables/quillmoor/quillmoor.webmanifest'), '{}');
writeFileSync(join(folder, 'tables/quillmoor/service-worker.js'), '// The worker.\n');
writeFileSync(join(folder, 'tables/quillmoor/quillmoor-maskable.png'), 'An icon. '.repeat(100));
after(() => rmSync(work, { recursive: true, force: true }));

async function answer(origin, path, limit) {
  let response;
  try {
    response = await fetch(origin + path, {
      redirect: 'manual',
      signal: AbortSignal.timeout(limit),
    });
  } catch (failure) {
    if (failure.name === 'TimeoutError') {
      return 'no answer';
    }
    throw failure;
  }
  const body = await response.text();
  const location = response.headers.get('location');
  let what = '';
  if (location !== null) {
    const target = new URL(location, origin + path);
    what = target.origin === origin ? target.pathname + target.search : target.href;
  } else if (Object.values(FIXTURE_PAGES).includes(body.trim())) {
    what = body.trim();
  } else if (body !== '') {
    what = response.headers.get('content-type').split(';')[0];
  }
  return `${response.status} ${what}`.trim();
}

async function answers(origin, limit = ANSWER_LIMIT_MS) {
  const entries = Object.entries(REQUESTS);
  const shown = await Promise.all(entries.map(([, path]) => answer(origin, path, limit)));
  return Object.fromEntries(entries.map(([request], at) => [request, shown[at]]));
}

const refused = (address, port) =>
  new Promise((done) => {
    const socket = connect(port, address);
    socket.once('connect', () => {
      socket.destroy();
      done(false);
    });
    socket.once('error', () => done(true));
  });

// Starts the host, or ends the test as skipped where it is not installed.
async function started(options) {
  const port = await freePort();
  const host = await startHost(name, folder, port, options);
  if (host.missing !== undefined) {
    rmSync(work, { recursive: true, force: true });
    skip(host.missing);
  }
  return { ...host, port };
}

let host;
before(async () => {
  host = await started();
});
after(() => host?.stop());

test(`${name} answers the folder's URLs as its configuration says`, async () => {
  assert.deepEqual(await answers(host.origin), SERVERS[name].answers);
});

test(`${name} serves the manifest's and the worker's types, and revalidates with its validators`, async () => {
  const { manifest, worker, validators, revalidated } = SERVERS[name];
  const typeOf = async (file) =>
    (await fetch(`${host.origin}/tables/quillmoor/${file}`)).headers.get('content-type');
  assert.deepEqual(
    [await typeOf('quillmoor.webmanifest'), await typeOf('service-worker.js')],
    [manifest, worker],
  );
  const first = await fetch(host.origin + REQUESTS.folder);
  const sent = ['etag', 'last-modified'].filter((header) => first.headers.has(header));
  assert.deepEqual(sent, validators);
  const again = await fetch(host.origin + REQUESTS.folder, {
    headers: {
      ...(first.headers.has('etag') && { 'if-none-match': first.headers.get('etag') }),
      ...(first.headers.has('last-modified') && {
        'if-modified-since': first.headers.get('last-modified'),
      }),
    },
  });
  assert.equal(again.status, revalidated);
});

test(`${name} listens on 127.0.0.1 alone`, async () => {
  assert.deepEqual(
    [await refused('127.0.0.2', host.port), await refused('::1', host.port)],
    [true, true],
  );
});

test(`${name} is stopped once however often it is stopped`, async () => {
  const another = await started();
  await Promise.all([another.stop(), another.stop()]);
  await another.stop();
  assert.equal(await refused('127.0.0.1', another.port), true);
});

if (name === 'test') {
  for (const [habit, expected] of Object.entries(TEST_HABITS)) {
    test(`the test host's habit ${habit}`, async () => {
      const habitual = await started({ habit });
      try {
        const shown = await answers(
          habitual.origin,
          habit === 'hang' ? HANG_LIMIT_MS : ANSWER_LIMIT_MS,
        );
        const port = String(habitual.port);
        assert.deepEqual(
          shown,
          Object.fromEntries(
            Object.entries(expected).map(([request, text]) => [
              request,
              text.replace('PORT', port),
            ]),
          ),
        );
      } finally {
        await habitual.stop();
      }
    });
  }

  test("the test host's habit worker-as-text serves the worker as text", async () => {
    const habitual = await started({ habit: 'worker-as-text' });
    try {
      const served = await fetch(`${habitual.origin}/tables/quillmoor/service-worker.js`);
      assert.deepEqual(
        [served.status, served.headers.get('content-type'), await served.text()],
        [200, 'text/plain; charset=utf-8', '// The worker.\n'],
      );
    } finally {
      await habitual.stop();
    }
  });

  test("the test host's habit stall stops half-way through the maskable icon", async () => {
    const habitual = await started({ habit: 'stall' });
    try {
      const served = await fetch(`${habitual.origin}/tables/quillmoor/quillmoor-maskable.png`);
      assert.deepEqual([served.status, served.headers.get('content-length')], [200, '900']);
      const reader = served.body.getReader();
      let received = 0;
      const limit = AbortSignal.timeout(HANG_LIMIT_MS);
      const stalled = new Promise((done) => limit.addEventListener('abort', () => done('stalled')));
      for (;;) {
        const part = await Promise.race([reader.read(), stalled]);
        if (part === 'stalled' || part.done) {
          assert.deepEqual([part, received], ['stalled', 450]);
          break;
        }
        received += part.value.length;
      }
      await reader.cancel();
    } finally {
      await habitual.stop();
    }
  });
}
