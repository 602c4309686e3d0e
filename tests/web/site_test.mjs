// The site in a real browser, from a static host in a subfolder: after one visit its worker
// controls the page, and with the host gone (its process killed) a reload, the start URL and a
// replay link in a new tab each run the program exactly. A new release put in the old one's place
// shows on the first visit that reaches the host, and once its worker has taken over, it is the
// one that shows offline. Where the engine can say (Chromium), the site is installable, with the
// manifest it names.
// Usage: node site_test.mjs ENGINE SITE SCREENSHOTS REPLAY_PROFILE RUNNER...
//   SITE is the site's folder; the rest as for page_test.mjs.
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import {
  check,
  difference,
  finish,
  killHost,
  replayOf,
  secondOfReplay,
  startEngineOrSkip,
  startStaticHost,
  waitFor,
} from './checks.mjs';
import { freePort, pause } from './engines.mjs';

const [engineName, sitePath, screenshots, replayProfile, ...runner] = process.argv.slice(2);
const runOf = replayOf(replayProfile, runner);
// Chromium checks for a new worker no sooner than this after the last check.
const UPDATE_CHECK_GAP_MS = 3000;
// 2026-12-21 12:00:04, whose hero comes from Harjel\u00e9, and musl's seed with the most draws.
const HELD = '1797854404';
const REPLAYED = '4240408716';
const SUBFOLDER = 'tables/quillmoor/';

// A release of the site in the host's folder: the built site, marked with the release's name,
// its worker keeping a cache of the release's own name, as a new build's worker would.
function putRelease(folder, name) {
  rmSync(folder, { recursive: true, force: true });
  cpSync(sitePath, folder, { recursive: true });
  const page = join(folder, 'index.html');
  writeFileSync(
    page,
    readFileSync(page, 'utf8').replace(' data-site', ` data-site data-release="${name}"`),
  );
  const worker = join(folder, 'service-worker.js');
  const script = readFileSync(worker, 'utf8');
  const cache = /"(quillmoor-[0-9a-f]+)"/.exec(script)[1];
  const renamed = `${cache}-${name.toLowerCase()}`;
  writeFileSync(worker, script.replace(cache, renamed));
  return renamed;
}

const CACHES = `() => caches.keys()`;

// Checks that the page runs the program at a held second, controlled by the worker, and from the
// release named.
async function checkHeldRun(engine, what, second, release) {
  const expected = runOf(second);
  const state = await waitFor(
    engine,
    (s) => s.waiting && s.output === expected && s.controlled && s.release === release,
  );
  check(
    `${what}: release ${release} runs the program at second ${second}`,
    state.output === expected && state.release === release,
    `release "${state.release}"; ${difference(state.output, expected)}; note ${state.note}`,
  );
  check(`${what}: the worker controls the page`, state.controlled);
}

// The start URL runs the program on the live clock: the character of a second of the run.
async function checkLiveRun(engine, what) {
  let state = await waitFor(engine, (s) => s.waiting && s.controlled);
  check(`${what}: the worker controls the page`, state.controlled);
  await engine.typeLine('x');
  state = await waitFor(engine, (s) => s.ended);
  const second = secondOfReplay(state.replay);
  const expected = second === null ? '' : `${runOf(second)}x\n`;
  check(
    `${what}: the character of the live second ${second}`,
    state.output === expected,
    difference(state.output, expected),
  );
}

async function checkInstallable(engine, base) {
  const { installabilityErrors } = await engine.devTools('Page.getInstallabilityErrors');
  check(
    'Chromium finds the site installable',
    installabilityErrors.length === 0,
    JSON.stringify(installabilityErrors),
  );
  const { url, errors, data } = await engine.devTools('Page.getAppManifest');
  check("the manifest is the site's own", url === `${base}quillmoor.webmanifest`, url);
  check('the manifest parses without errors', errors.length === 0, JSON.stringify(errors));
  const manifest = JSON.parse(data);
  const colours = [
    manifest.theme_color,
    manifest.background_color,
    manifest.color_scheme_dark?.theme_color,
    manifest.color_scheme_dark?.background_color,
  ];
  check(
    'the manifest names the app, its place, standalone display, icons and colours',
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
}

async function testSite(engine) {
  const work = mkdtempSync(join(tmpdir(), 'quillmoor-site-'));
  const folder = join(work, SUBFOLDER);
  mkdirSync(dirname(folder), { recursive: true });
  const port = await freePort();
  const base = `http://127.0.0.1:${port}/${SUBFOLDER}`;
  putRelease(folder, 'A');
  let host = await startStaticHost(work, port);
  try {
    console.log(`\n${engine.name}: one visit to release A, online`);
    await engine.open(`${base}?second=${HELD}`);
    await checkHeldRun(engine, 'the first visit', HELD, 'A');
    const caches = await engine.evaluateAsync(CACHES);
    check('the worker keeps one cache', caches.length === 1, JSON.stringify(caches));
    if (engine.devTools !== undefined) {
      await checkInstallable(engine, base);
    }

    console.log(`\n${engine.name}: the host gone`);
    await killHost(host);
    await engine.reload();
    await checkHeldRun(engine, 'a reload', HELD, 'A');
    await engine.navigate(base);
    await checkLiveRun(engine, 'the start URL');
    await engine.openTab(`${base}?second=${REPLAYED}`);
    await checkHeldRun(engine, 'a replay link in a new tab', REPLAYED, 'A');

    console.log(`\n${engine.name}: release B in A's place`);
    const cacheB = putRelease(folder, 'B');
    host = await startStaticHost(work, port);
    await pause(UPDATE_CHECK_GAP_MS);
    await engine.navigate(`${base}?second=${HELD}`);
    await checkHeldRun(engine, 'the first visit after the update', HELD, 'B');
    let kept;
    for (const started = Date.now(); Date.now() - started < 10000; await pause(100)) {
      kept = await engine.evaluateAsync(CACHES);
      if (kept.length === 1 && kept[0] === cacheB) {
        break;
      }
    }
    check("B's worker takes over and drops A's cache", kept.join() === cacheB, kept.join());
    await killHost(host);
    await engine.reload();
    await checkHeldRun(engine, 'offline after the update', HELD, 'B');
  } finally {
    await killHost(host);
    rmSync(work, { recursive: true, force: true });
  }
}

const engine = await startEngineOrSkip(engineName);
mkdirSync(screenshots, { recursive: true });
try {
  await testSite(engine);
} finally {
  await engine.close().catch(() => {});
}
finish();
