// The site in a real browser, on the hosts that people deploy it on and on hosts that misbehave.
// After one visit the worker caches the app: the page, a replay link and a new tab run the program
// from the cached release at once, whatever the host does next (gone, hung, an error, a portal's
// page, a redirect away). nginx, Apache, lighttpd, Python and npm's serve, at a root and in a
// folder, and hosts that redirect the page, drop a folder's slash or have no directory index, each
// work online and offline; a page opened at its folder's URL without the slash goes into the
// folder. A new release installs in the background, the page offers it, and its control starts
// it, online and then offline, in each of two tabs. Two releases on one origin, in two folders or
// at the root beside a folder, each stay offline after the other updates, and a root install
// leaves the origin's other pages to the network. A cache that is gone is cached again on the
// next visit, and a release that can't be cached (its worker served as text, a file missing or
// stalled, a quota too small) says why on the page, and leaves no cache. The list of characters
// made here shows its entries offline, and a link of characters from another device opens
// offline and is kept. Where the engine can say (Chromium), the site is
// installable, with the manifest it names. Where the site's page can't run at all, its first run,
// which never reaches the program's prompt, says why, and every group after it fails at once with
// that reason.
// Usage: node site_test.mjs ENGINE SITE SCREENSHOTS REPLAY_PROFILE RUNNER...
//   SITE is the site's folder; the rest as for page_test.mjs.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { createRequire } from 'node:module';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test as nodeTest } from 'node:test';
import { difference, replayOf, secondOfReplay, startEngineOrSkip } from './checks.mjs';
import { freePort, pause, poll, POLL_LIMIT_MS } from './engines.mjs';
import { startHost } from './hosts.mjs';
import { axeRun, LISTED, SNAPSHOT } from './page/probes.mjs';
import { SITE_WORDS } from '../../app/web/join_site.mjs';
import { cachePrefix, STALL_LIMIT_MS } from '../../app/web/release_cache.mjs';
import { CACHED_FILES, ICON, MASKABLE_ICON, PAGE, WORKER } from '../../app/web/site_files.mjs';

const [engineName, sitePath, screenshots, replayProfile, ...runner] = process.argv.slice(2);
const runOf = replayOf(replayProfile, runner);
// Chromium checks for a new worker no sooner than this after the last check.
const UPDATE_CHECK_GAP_MS = 3000;
// 2026-12-21 12:00:04, whose hero comes from Harjel\u00e9, and musl's seed with the most draws.
const HELD = '1797854404';
const REPLAYED = '4240408716';
const FOLDER = 'tables/quillmoor/';

const work = mkdtempSync(join(tmpdir(), 'quillmoor-site-'));
const running = new Set();
const engine = await startEngineOrSkip(engineName);
mkdirSync(screenshots, { recursive: true });
after(async () => {
  await engine.close().catch(() => {});
  for (const host of running) {
    await host.stop();
  }
  rmSync(work, { recursive: true, force: true });
});

// Why the site's page can't run, once its first run has never reached the program's prompt.
let cannotRun;
const failIfCannotRun = () => {
  if (cannotRun !== undefined) {
    assert.fail(`the site's page can't run: ${cannotRun}`);
  }
};
// A group of the site's tests, which fails at once where the page can't run. options are
// node:test's.
const test = (name, ...rest) => {
  const body = rest.pop();
  return nodeTest(name, ...rest, (context) => {
    failIfCannotRun();
    return body(context);
  });
};

// The page's state, with whether its own worker controls it, whether it offers a new release, and
// how many caches its origin caches.
const SITE_SNAPSHOT = `() => Promise.resolve(caches.keys()).then((names) => ({
  ...(${SNAPSHOT})(),
  // The site's own worker, not one of a site at the origin's root around it.
  controlled:
    navigator.serviceWorker.controller?.scriptURL === new URL('${WORKER.url}', location.href).href,
  offered: !document.getElementById('update').hidden,
  siteNote: document.getElementById('site-note').hidden ? '' : document.getElementById('site-note').textContent,
  path: location.pathname,
  cached: names.length,
}))`;

// The page's state once it satisfies a condition, or the last state seen at the poll's limit. A
// page that is loading again (a new release started) has no state to give, and is read again.
// A wait longer than a poll's, for a state that the page reaches after a limit of its own, is
// polled again until it has passed.
async function waitFor(condition, limit = POLL_LIMIT_MS) {
  const started = Date.now();
  for (;;) {
    const state = await poll(
      () => engine.evaluateAsync(SITE_SNAPSHOT).catch(() => null),
      (seen) => seen !== null && condition(seen),
    );
    if ((state !== null && condition(state)) || Date.now() - started >= limit) {
      return state;
    }
  }
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// A release of the site in a folder: the built site with its page marked with the release's
// name, and its worker checking for that page's bytes under a release name of its own to the
// release and the folder, as a new build's worker would.
function putRelease(folder, name) {
  rmSync(folder, { recursive: true, force: true });
  cpSync(sitePath, folder, { recursive: true });
  const pagePath = join(folder, PAGE.file);
  const built = readFileSync(pagePath);
  const marked = built.toString().replace(' data-site', ` data-site data-release="${name}"`);
  writeFileSync(pagePath, marked);
  const workerPath = join(folder, WORKER.file);
  const release = /"([0-9a-f]{16})"/;
  const worker = readFileSync(workerPath, 'utf8')
    .replace(sha256(built), sha256(marked))
    .replace(release, (whole, hash) => `"${hash}-${name}-${sha256(folder).slice(0, 8)}"`);
  writeFileSync(workerPath, worker);
}

// A host of the registry serving the folder, on a port of its own unless given one.
async function serve(name, root, { port, habit } = {}) {
  const host = await startHost(name, root, port ?? (await freePort()), { habit });
  assert.equal(host.missing, undefined, host.missing);
  running.add(host);
  return host;
}
async function stop(host) {
  await host.stop();
  running.delete(host);
}

// A folder of its own under the work folder, for one origin.
let roots = 0;
const newRoot = () => {
  const root = join(work, `root-${++roots}`);
  mkdirSync(root, { recursive: true });
  return root;
};

// The page runs the program at a held second, controlled by the worker, from the release named.
async function expectHeldRun(what, second, release) {
  const expected = runOf(second);
  const state = await waitFor(
    (s) => s.output === expected && s.controlled && s.release === release,
  );
  assert.ok(
    state.output === expected && state.release === release && state.controlled,
    `${what}: release "${state.release}", controlled ${state.controlled}; ` +
      `${difference(state.output, expected)}; note ${state.note}`,
  );
}

// The page at the URL runs the program on the live clock, from the release named.
async function expectLiveRun(what, release) {
  let state = await waitFor((s) => s.output !== '' && s.controlled && s.release === release);
  assert.ok(state.controlled && state.release === release, `${what}: ${JSON.stringify(state)}`);
  await engine.typeLine('x');
  state = await waitFor((s) => s.ended);
  const second = secondOfReplay(state.replay);
  const expected = second === null ? '' : `${runOf(second)}x\n`;
  assert.ok(state.output === expected, `${what}: ${difference(state.output, expected)}`);
}

// The worker installed from one visit, and the page it controls at a held second.
async function visitOnce(base, release, entry = '') {
  await engine.open(`${base}${entry}?second=${HELD}`);
  await expectHeldRun(`the first visit to ${base}${entry}`, HELD, release);
}

// Online, then with the host gone: the start URL, index.html and a replay link in a new tab run
// from the cached release.
async function expectKept(base, release, stopHost) {
  await engine.navigate(`${base}?second=${REPLAYED}`);
  await expectHeldRun(`online, ${base}`, REPLAYED, release);
  await stopHost();
  await engine.reload();
  await expectHeldRun(`offline, a reload of ${base}`, REPLAYED, release);
  await engine.navigate(base);
  await expectLiveRun(`offline, the start URL ${base}`, release);
  await engine.navigate(`${base}${PAGE.file}?second=${HELD}`);
  await expectHeldRun(`offline, ${base}${PAGE.file}`, HELD, release);
  await engine.openTab(`${base}?second=${HELD}`);
  await expectHeldRun(`offline, a replay link in a new tab`, HELD, release);
}

// Whether the page offers a new release, and how long it took to, from the visit's start.
async function offered(visited) {
  const state = await waitFor((s) => s.offered);
  console.log(`the new release was offered ${Date.now() - visited} ms after the visit began`);
  return state?.offered === true;
}

// The page's first run, from the test host. Where it never reaches the program's prompt, the
// page can't run.
nodeTest("the site's page runs the program", async () => {
  const root = newRoot();
  putRelease(root, 'A');
  const host = await serve('test', root);
  try {
    await engine.open(`${host.origin}/?second=${HELD}`);
    const expected = runOf(HELD);
    const state = (await waitFor((s) => s.ended || s.output === expected)) ?? { output: '' };
    const said = state.endedText || state.note || 'nothing';
    if (!state.output.endsWith(expected.split('\n').pop())) {
      cannotRun = said;
    }
    assert.equal(
      state.output,
      expected,
      `the page says ${JSON.stringify(said)}; ${difference(state.output, expected)}`,
    );
  } finally {
    await stop(host);
  }
});

describe(`the site in ${engineName} on the hosts people deploy it on`, () => {
  for (const name of ['nginx', 'apache', 'lighttpd', 'python', 'serve']) {
    for (const [where, folder] of [
      ['at the root', ''],
      ['in a folder', FOLDER],
    ]) {
      test(`${name}, ${where}`, async (t) => {
        const root = newRoot();
        putRelease(join(root, folder), 'A');
        const host = await startHost(name, root, await freePort());
        if (host.missing !== undefined) {
          t.skip(host.missing);
          return;
        }
        running.add(host);
        const base = `${host.origin}/${folder}`;
        await visitOnce(base, 'A');
        await expectKept(base, 'A', () => stop(host));
      });
    }
  }
});

describe(`the site in ${engineName} on hosts that misbehave from the start`, () => {
  // Each host's habit, and the URL that a visitor is given for it.
  for (const [habit, entry] of [
    ['pretty', ''],
    ['index-redirect', ''],
    ['no-index', PAGE.file],
    ['strip-slash', ''],
  ]) {
    test(`${habit}: online and offline`, async () => {
      const root = newRoot();
      putRelease(join(root, FOLDER), 'A');
      const host = await serve('test', root, { habit });
      const base = `${host.origin}/${FOLDER}`;
      await visitOnce(base, 'A', entry);
      await expectKept(base, 'A', () => stop(host));
    });
  }
});

// npm's serve serves the folder's page at its URL without the slash too, where every relative
// address misses, and sends index.html there, the query dropped: the page goes into its folder.
describe(`the site in ${engineName} on serve's defaults`, () => {
  for (const [what, entry, second] of [
    ['the folder without its slash', `${FOLDER.slice(0, -1)}?second=${HELD}`, HELD],
    ['index.html', `${FOLDER}${PAGE.file}?second=${HELD}`, null],
  ]) {
    test(`${what} goes into the folder, and stays offline`, async () => {
      const root = newRoot();
      putRelease(join(root, FOLDER), 'A');
      const host = await serve('serve', root);
      await engine.open(`${host.origin}/${entry}`);
      const state = await waitFor((s) => s.controlled && s.output !== '');
      assert.equal(state.path, `/${FOLDER}`, JSON.stringify(state));
      const shown = secondOfReplay(state.address);
      assert.ok(second === null ? shown !== HELD : shown === HELD, `second ${shown}`);
      await expectHeldRun(`${what}, in the folder`, shown, 'A');
      await expectKept(`${host.origin}/${FOLDER}`, 'A', () => stop(host));
    });
  }
});

describe(`the site in ${engineName} once cached, whatever the host does next`, () => {
  let root;
  let port;
  let base;
  before(async () => {
    failIfCannotRun();
    root = newRoot();
    putRelease(join(root, FOLDER), 'A');
    port = await freePort();
    const host = await serve('test', root, { port });
    base = `${host.origin}/${FOLDER}`;
    await visitOnce(base, 'A');
    await stop(host);
  });
  for (const habit of ['hang', 'status-500', 'status-404', 'portal', 'away']) {
    test(habit, async () => {
      const host = await serve('test', root, { port, habit });
      try {
        await engine.navigate(`${base}?second=${REPLAYED}`);
        await expectHeldRun(`${habit}: the replay link`, REPLAYED, 'A');
        await engine.openTab(`${base}`);
        await expectLiveRun(`${habit}: the start URL in a new tab`, 'A');
      } finally {
        await stop(host);
      }
    });
  }
});

// Release A visited once, then release B in its place, visited 3 s later: the page shows A at
// once and offers B.
async function visitAfterUpdate() {
  const root = newRoot();
  const folder = join(root, FOLDER);
  putRelease(folder, 'A');
  const port = await freePort();
  let host = await serve('test', root, { port });
  const base = `${host.origin}/${FOLDER}`;
  await visitOnce(base, 'A');
  await stop(host);
  putRelease(folder, 'B');
  host = await serve('test', root, { port });
  await pause(UPDATE_CHECK_GAP_MS);
  const visited = Date.now();
  await engine.navigate(`${base}?second=${HELD}`);
  await expectHeldRun('the visit after the update: the cached release at once', HELD, 'A');
  assert.ok(await offered(visited), 'B is offered');
  return { root, base, host };
}

describe(`the site in ${engineName}: a new release`, () => {
  test('installs in the background, is offered, and starts from its control', async () => {
    const { base, host } = await visitAfterUpdate();
    await engine.click('#update-start');
    await expectHeldRun('the control starts the new release', HELD, 'B');
    const caches = await engine.evaluateAsync(`() => caches.keys()`);
    assert.equal(caches.length, 1, `one cache is left: ${caches}`);
    await engine.navigate(`${base}?second=${REPLAYED}`);
    await expectHeldRun('the next visit', REPLAYED, 'B');
    await stop(host);
    await engine.reload();
    await expectHeldRun('offline after the update', REPLAYED, 'B');
  });
});

describe(`the site in ${engineName}: a new release at the next launch`, () => {
  test('starts once no page of the old release is open', async (t) => {
    if (!engine.can.closeTab) {
      t.skip(`${engineName}'s driver can't close a tab`);
      return;
    }
    const { root, base, host } = await visitAfterUpdate();
    await engine.closeTab();
    // The browser starts the waiting release once the closed tab is gone, which a page of the
    // origin outside the site's folder sees without becoming the old release's page itself.
    writeFileSync(join(root, 'outside.html'), '<!doctype html><title>Outside</title>');
    await engine.navigate(`${host.origin}/outside.html`);
    const started = await poll(
      () =>
        engine.evaluateAsync(
          `() => navigator.serviceWorker.getRegistration(${JSON.stringify(base)}).then((r) => r.waiting === null && r.active !== null)`,
        ),
      Boolean,
    );
    assert.ok(started, 'the new release starts once no page of the old one is open');
    await engine.navigate(`${base}?second=${REPLAYED}`);
    await expectHeldRun('the next launch', REPLAYED, 'B');
    await stop(host);
  });
});

describe(`the site in ${engineName}: two releases on one origin`, () => {
  // Each folder updates online in turn, and each update must leave the other folder's release
  // cached; then both run offline. WebKitGTK (2.50) finds no update for a folder that it has
  // opened offline since, so no folder is opened offline before it updates.
  for (const [what, first, second] of [
    ['in /v1/ and /v2/', 'v1/', 'v2/'],
    ['at the root and in a folder', '', FOLDER],
  ]) {
    test(`${what}: each stays offline after the other updates`, async () => {
      const root = newRoot();
      putRelease(join(root, first), 'A');
      putRelease(join(root, second), 'A');
      const port = await freePort();
      let host = await serve('test', root, { port });
      const at = (folder) => `${host.origin}/${folder}`;
      await visitOnce(at(first), 'A');
      await visitOnce(at(second), 'A');
      const cachesOf = (folder) =>
        engine.evaluateAsync(
          `() => caches.keys().then((names) => names.filter((name) => name.startsWith(${JSON.stringify(cachePrefix(at(folder)))})))`,
        );
      for (const [updated, other] of [
        [second, first],
        [first, second],
      ]) {
        const cached = await cachesOf(other);
        await stop(host);
        putRelease(join(root, updated), 'B');
        host = await serve('test', root, { port });
        await pause(UPDATE_CHECK_GAP_MS);
        const visited = Date.now();
        await engine.navigate(`${at(updated)}?second=${HELD}`);
        assert.ok(await offered(visited), `${updated}: B is offered`);
        await engine.click('#update-start');
        await expectHeldRun(`${updated}: the new release`, HELD, 'B');
        assert.deepEqual(await cachesOf(other), cached, `${other} caches its release`);
      }
      await stop(host);
      for (const folder of [first, second]) {
        await engine.navigate(`${at(folder)}?second=${REPLAYED}`);
        await expectHeldRun(`${folder}, offline after both updated`, REPLAYED, 'B');
      }
    });
  }

  test("a root install leaves the origin's other pages to the network", async () => {
    const root = newRoot();
    putRelease(root, 'A');
    mkdirSync(join(root, 'notes'));
    writeFileSync(join(root, 'notes', 'index.html'), '<!doctype html><title>Notes</title>');
    const port = await freePort();
    let host = await serve('test', root, { port });
    await visitOnce(`${host.origin}/`, 'A');
    await engine.navigate(`${host.origin}/notes`);
    const title = await engine.evaluate(`() => [document.title, location.pathname]`);
    assert.deepEqual(title, ['Notes', '/notes/'], "another site's page, through its redirect");
    await stop(host);
    await engine.navigate(`${host.origin}/notes/`).catch(() => {});
    const offline = await engine.evaluate(`() => document.getElementById('output') === null`);
    assert.ok(offline, "offline, another site's page is not Quillmoor");
  });
});

describe(`the site in ${engineName}: its cache`, () => {
  test('a cache that is gone is cached again on the next visit', async () => {
    const root = newRoot();
    putRelease(join(root, FOLDER), 'A');
    const port = await freePort();
    const host = await serve('test', root, { port });
    const base = `${host.origin}/${FOLDER}`;
    await visitOnce(base, 'A');
    await engine.evaluateAsync(
      `() => caches.keys().then((all) => Promise.all(all.map((name) => caches.delete(name))))`,
    );
    await engine.reload();
    await expectHeldRun('online, with the cache gone', HELD, 'A');
    const cached = await waitFor((s) => s.cached > 0);
    assert.ok(cached.cached > 0, 'the release is cached again');
    await stop(host);
    await engine.reload();
    await expectHeldRun('offline after it is cached again', HELD, 'A');
  });
});

// The page's words, once it has said why its release can't be cached, and what the origin caches.
async function expectNotKept(what, words, limit) {
  const state = await waitFor((s) => s.siteNote !== '' && s.output === runOf(HELD), limit);
  assert.ok(
    typeof words === 'string' ? state.siteNote === words : words.test(state.siteNote),
    `${what}: the page says ${JSON.stringify(state.siteNote)}`,
  );
  assert.equal(state.output, runOf(HELD), `${what}: the page runs on`);
  const cached = await waitFor((s) => s.cached === 0);
  assert.equal(cached.cached, 0, `${what}: no cache is left`);
  return state;
}

describe(`the site in ${engineName}: a release that can't be cached`, () => {
  // How each release is put or served, and what the page says. The stall takes its limit, and
  // the page says it soon after.
  for (const [what, { habit, missing }, words, limit] of [
    ['its worker served as text', { habit: 'worker-as-text' }, SITE_WORDS.workerType],
    [
      'a file missing',
      { missing: 'quillmoor.svg' },
      /^[^;]*offline: quillmoor\.svg: the host answered 404\. It will try again the next time you open it online\.$/,
    ],
    [
      'a file that stops half-way',
      { habit: 'stall' },
      new RegExp(
        `: ${MASKABLE_ICON.file.replace('.', '\\.')}: the host sent nothing for 30 s\\. It will`,
      ),
      STALL_LIMIT_MS + POLL_LIMIT_MS,
    ],
  ]) {
    test(`${what}: the page says why, and caches nothing`, async () => {
      const root = newRoot();
      putRelease(join(root, FOLDER), 'A');
      if (missing !== undefined) {
        rmSync(join(root, FOLDER, missing));
      }
      const host = await serve('test', root, { habit });
      await engine.open(`${host.origin}/${FOLDER}?second=${HELD}`);
      await expectNotKept(what, words, limit);
      if (missing !== undefined) {
        const axe = readFileSync(
          createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
          'utf8',
        );
        assert.deepEqual(await engine.evaluateAsync(axeRun(axe)), [], 'axe-core, with the note');
        await engine.screenshot(`${screenshots}/${engineName}-site-not-kept.png`);
        await engine.setViewport(360, 640);
        await engine.screenshot(`${screenshots}/${engineName}-site-not-kept-phone.png`);
        await engine.setViewport(800, 600);
        if (engine.can.consoleErrors) {
          const said = engine.consoleErrors().find((error) => /can't be cached/.test(error));
          assert.match(said ?? '', /offline from \S+: quillmoor\.svg: the host answered 404$/);
        }
      }
      await stop(host);
    });
  }

  test('a quota too small for it: the page says why, and caches nothing', async (t) => {
    if (!engine.can.devTools) {
      t.skip(`${engineName}'s driver sets no quota`);
      return;
    }
    const root = newRoot();
    putRelease(join(root, FOLDER), 'A');
    writeFileSync(join(root, 'outside.html'), '<!doctype html><title>Outside</title>');
    const host = await serve('test', root);
    await engine.open(`${host.origin}/outside.html`);
    // Chromium holds the override while the session that set it lasts. Room for the page but not
    // the whole release, so the cache is left half filled, and must go.
    const session = await engine.puppeteerPage().createCDPSession();
    try {
      await session.send('Storage.overrideQuotaForOrigin', {
        origin: host.origin,
        quotaSize: 45000,
      });
      await engine.navigate(`${host.origin}/${FOLDER}?second=${HELD}`);
      await expectNotKept(
        'over the quota',
        /offline: [^:]+: the browser has no room left for it \(.+\)\. It will try again/,
      );
    } finally {
      await session.detach();
    }
    await stop(host);
  });
});

describe(`the site in ${engineName}: a new release in two tabs`, () => {
  test("each tab's Start it starts it, the other tab's after the first", async (t) => {
    if (!engine.can.tabs) {
      t.skip(`${engineName}'s driver keeps no second tab`);
      return;
    }
    const { base, host } = await visitAfterUpdate();
    const first = await engine.openKeptTab(`${base}?second=${REPLAYED}`);
    await expectHeldRun('the second tab', REPLAYED, 'A');
    assert.ok((await waitFor((s) => s.offered)).offered, 'the second tab offers B');
    await engine.click('#update-start');
    await expectHeldRun("the second tab's Start it", REPLAYED, 'B');
    await engine.screenshot(`${screenshots}/${engineName}-site-tabs-started.png`);
    await engine.showTab(first);
    const other = await waitFor((s) => s.offered && s.controlled);
    assert.ok(
      other.offered && other.release === 'A',
      `the first tab still offers B: ${JSON.stringify(other)}`,
    );
    await engine.screenshot(`${screenshots}/${engineName}-site-tabs-other.png`);
    await engine.click('#update-start');
    await expectHeldRun("the first tab's Start it", HELD, 'B');
    await stop(host);
  });
});

describe(`the site in ${engineName}: the list of characters made here`, () => {
  test('shows its entries offline, the star kept', async () => {
    const root = newRoot();
    putRelease(join(root, FOLDER), 'A');
    const host = await serve('test', root);
    const base = `${host.origin}/${FOLDER}`;
    await visitOnce(base, 'A');
    await engine.navigate(`${base}?second=${REPLAYED}`);
    await expectHeldRun('online, a second character', REPLAYED, 'A');
    const listOf = (condition) =>
      poll(
        () => engine.evaluate(LISTED),
        (entries) => entries !== null && condition(entries),
      );
    const made = await listOf((entries) => entries.length === 2);
    assert.deepEqual(
      made?.map((entry) => entry.second),
      [REPLAYED, HELD],
    );
    await engine.click('#entries li:nth-child(2) .star');
    await listOf((entries) => entries[1]?.starred);
    await stop(host);
    await engine.reload();
    await expectHeldRun('offline', REPLAYED, 'A');
    const firstLineOf = (second) => runOf(second).split('\n\n')[2].split('\n')[0];
    const entries = await listOf((shown) => shown.length === 2 && shown[1].starred);
    assert.deepEqual(entries, [
      { text: firstLineOf(REPLAYED), second: REPLAYED, starred: false },
      { text: firstLineOf(HELD), second: HELD, starred: true },
    ]);
  });

  test('opens a link of characters from another device offline, and keeps them', async () => {
    const root = newRoot();
    putRelease(join(root, FOLDER), 'A');
    const host = await serve('test', root);
    const base = `${host.origin}/${FOLDER}`;
    await visitOnce(base, 'A');
    await stop(host);
    const carried = [REPLAYED, '1797854400'];
    await engine.navigate(`${base}#c=${carried[0]}_the+smith&c=${carried[1]}`);
    await expectHeldRun('offline, the link', REPLAYED, 'A');
    const sheet = `() => [...document.querySelectorAll('#group-sheet pre')].map((pre) => pre.textContent)`;
    const shown = await poll(
      () => engine.evaluate(sheet),
      (texts) => texts.length === 2,
    );
    const keptText = (second) =>
      `${runOf(second).split('\n\n')[2]}\n${new URL(`?second=${second}`, base).href}`;
    assert.deepEqual(shown, [`${keptText(carried[0])}\nNote: the smith`, keptText(carried[1])]);
    await engine.reload();
    const kept = await poll(
      () => engine.evaluate(LISTED),
      (entries) => entries?.length === 3,
    );
    assert.deepEqual(
      kept.map((entry) => [entry.second, entry.starred]),
      [...carried.map((second) => [second, true]), [HELD, false]],
    );
  });
});

describe(`the site in ${engineName}: installable`, () => {
  test('Chromium finds it installable, with its own manifest and a maskable icon', async (t) => {
    if (!engine.can.devTools) {
      t.skip(`${engineName} speaks no DevTools protocol`);
      return;
    }
    const root = newRoot();
    putRelease(join(root, FOLDER), 'A');
    const host = await serve('test', root);
    const base = `${host.origin}/${FOLDER}`;
    await visitOnce(base, 'A');
    const { installabilityErrors } = await engine.devTools('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const { url, errors, data } = await engine.devTools('Page.getAppManifest');
    assert.equal(url, `${base}quillmoor.webmanifest`);
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    const colours = [
      manifest.theme_color,
      manifest.background_color,
      manifest.color_scheme_dark?.theme_color,
      manifest.color_scheme_dark?.background_color,
    ];
    assert.ok(
      manifest.name === 'Quillmoor' &&
        manifest.short_name === 'Quillmoor' &&
        manifest.id === './' &&
        manifest.start_url === './' &&
        manifest.scope === './' &&
        manifest.display === 'standalone' &&
        manifest.icons.some((icon) => icon.type === 'image/svg+xml' && icon.sizes === 'any') &&
        colours.every((colour) => /^#[0-9a-f]{6}$/.test(colour ?? '')),
      data,
    );
    // Android fits a maskable icon to its launcher's mask; without one it shrinks the others.
    const maskable = manifest.icons.find(
      (icon) => icon.purpose?.split(' ').includes('maskable') && icon.type === 'image/png',
    );
    assert.equal(maskable?.sizes, '512x512', data);
    const served = await fetch(new URL(maskable.src, url));
    assert.equal(served.status, 200);
    assert.equal(served.headers.get('content-type'), 'image/png');
    await stop(host);
  });
});

describe(`the site in ${engineName}: its start URL and replay links`, () => {
  // How the open page's load was answered, where the engine says (Chromium, whose static routes
  // answer from a cache without the worker): the route's source and the one that answered, or
  // none where the worker's fetch handler answered.
  const HOW_LOADED = `() => {
    const load = performance.getEntriesByType('navigation')[0];
    return 'workerFinalSourceType' in load
      ? [load.workerMatchedSourceType, load.workerFinalSourceType]
      : null;
  }`;
  const CACHED_WHOLE = `() => caches.keys().then(async (names) =>
    names.length === 1 && (await (await caches.open(names[0])).keys()).length === ${CACHED_FILES.length})`;

  test("come from the release's cache online and offline, and are cached again once gone", async () => {
    const root = newRoot();
    putRelease(join(root, FOLDER), 'A');
    const host = await serve('test', root);
    const base = `${host.origin}/${FOLDER}`;
    await visitOnce(base, 'A');
    const routes = (await engine.evaluate(HOW_LOADED)) !== null;
    console.log(`${engineName} ${routes ? 'says' : "doesn't say"} how a load was answered`);
    const stopWorkers = async () => {
      const session = await engine.puppeteerPage().createCDPSession();
      await session.send('ServiceWorker.enable');
      await session.send('ServiceWorker.stopAllWorkers');
      await session.detach();
    };
    // The start URL's load, or a replay link's, with the worker stopped first where the engine
    // routes, as the browser stops it after a while unused: the route answers the start URL then,
    // and the fetch handler a replay link, which no route holds, and any load the worker runs.
    const expectLoad = async (what, { replay = false, stopped, answered }) => {
      if (routes && stopped) {
        await stopWorkers();
      }
      if (replay) {
        await engine.navigate(`${base}?second=${REPLAYED}`);
        await expectHeldRun(what, REPLAYED, 'A');
      } else {
        await engine.navigate(base);
        await expectLiveRun(what, 'A');
      }
      if (routes) {
        const expected = stopped && !replay ? ['cache', answered] : ['', ''];
        assert.deepEqual(await engine.evaluate(HOW_LOADED), expected, what);
      }
    };
    await expectLoad('online, the worker running', { stopped: false });
    await expectLoad('online, the worker stopped', { stopped: true, answered: 'cache' });
    await expectLoad('online, a replay link, the worker stopped', { replay: true, stopped: true });
    const dropCaches = () =>
      engine.evaluateAsync(
        `() => caches.keys().then((all) => Promise.all(all.map((name) => caches.delete(name))))`,
      );
    await dropCaches();
    // The route sends the page past the worker, which finds the cache gone as it starts.
    await expectLoad('online, the cache gone', { stopped: true, answered: 'network' });
    assert.ok(await poll(() => engine.evaluateAsync(CACHED_WHOLE)), 'the release is cached again');
    if (routes) {
      // The icon alone, which asks for nothing more that could reach the started worker's fetch
      // handler: the worker's start alone caches the release again.
      await dropCaches();
      await stopWorkers();
      await engine.navigate(`${base}${ICON.url}`);
      assert.ok(await poll(() => engine.evaluateAsync(CACHED_WHOLE)), 'cached again by a start');
    }
    await stop(host);
    await expectLoad('offline, the worker stopped', { stopped: true, answered: 'cache' });
    await expectLoad('offline, the worker running', { stopped: false });
    await expectLoad('offline, a replay link, the worker stopped', { replay: true, stopped: true });
    await expectLoad('offline, a replay link, the worker running', {
      replay: true,
      stopped: false,
    });
  });
});
