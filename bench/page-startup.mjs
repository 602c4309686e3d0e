// Measures the page in Chromium and in Firefox: the time from navigation until the whole profile
// is on the page, against the same page around the plain C floor's module (bench/floor.c), and
// against a static page that holds the same text; and the site's copy of the page under the
// control of its worker against the same copy, from the same server, with no worker, at its start
// URL (which Chromium's static routes answer from the cache without the worker) and at a replay
// link (which the worker's fetch handler answers), each with no worker both from the server and
// from the browser's HTTP cache, as a returning visitor's would be. Each figure is of many loads, taken in turns
// over one HTTP server, each in a new tab, and each ratio is of two kinds' mid-means (midMean). In
// an engine that speaks the DevTools protocol the worker is also stopped before some loads, as
// after a while unused, and it then times returning visits to the site under its worker, on a
// slow network and offline. It measures RUNS times (1 unless given), and prints each ratio's
// median over the runs. It prints figures and never fails on them. Run by bench/page-startup.sh,
// which builds the pages first.
// Usage: node page-startup.mjs RUNS PAGE FLOOR_PAGE SITE REPLAY_PROFILE RUNNER...
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { createServer } from 'node:http';
import { capabilitiesOf, ENGINES, pause, startEngine } from '../tests/web/engines.mjs';
import { PAGE, SITE_FILES, WORKER } from '../app/web/site_files.mjs';

const LOADS = 31;
// Fewer returning visits, since each can take seconds on the slow network.
const RETURNING_LOADS = 5;
// Far longer than any load takes: a page that never shows its prompt fails the benchmark.
const LOAD_LIMIT_MS = 10000;
const RETURNING_LOAD_LIMIT_MS = 60000;
// A poor mobile link: 100 kbit/s each way, and 1.5 s from a request to its response's headers.
const SLOW_NETWORK = {
  offline: false,
  latency: 1500,
  downloadThroughput: 12500,
  uploadThroughput: 12500,
};
const OFFLINE = { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 };
// The engines of the registry that can note the moment of a load before the page's own scripts
// run.
const ENGINE_NAMES = Object.keys(ENGINES).filter((name) => capabilitiesOf(ENGINES[name]).prepare);
// 2026-12-21 12:00:00, held by the program's page so that it shows one text on every load.
const SECOND = '1797854400';
const [runs, programPage, floorPage, sitePath, replayProfile, ...runner] = process.argv.slice(2);

const text = new TextDecoder('windows-1252').decode(
  execFileSync(runner[0], [...runner.slice(1), replayProfile, 'musl', SECOND, '--framed']),
);
const prompt = text.split('\n').pop();
const escaped = text.replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[c]);
const program = readFileSync(programPage, 'utf8');
// The static page is the program's page with the run's text in place of its script, so that the
// comparison is of running the program against holding its text, in the same markup and style.
const staticPage = program
  .replace(/<script>[^]*<\/script>/, '')
  .replace(/(<pre id="output"[^>]*>)<\/pre>/, (element, start) => `${start}${escaped}</pre>`);
const html = 'text/html; charset=utf-8';
const pages = {
  '/static': [staticPage, html],
  '/program': [program, html],
  '/floor': [readFileSync(floorPage, 'utf8'), html],
};
// The site three times: under /site/ its worker takes control once it has been visited; under
// /uncontrolled/ the same files but the worker's script are served, so that its registration
// fails and the same page always loads from the server alone; and under /http-cached/ the same
// again, which the browser may keep for a year, so that the page loads from its HTTP cache once
// it has been loaded.
const HTTP_CACHED = '/http-cached/';
for (const entry of SITE_FILES) {
  const served = [readFileSync(join(sitePath, entry.file)), entry.type];
  const path = entry === PAGE ? '' : entry.url;
  pages[`/site/${path}`] = served;
  if (entry !== WORKER) {
    pages[`/uncontrolled/${path}`] = served;
    pages[`${HTTP_CACHED}${path}`] = served;
  }
}
const server = createServer((request, response) => {
  const path = new URL(request.url, 'http://bench').pathname;
  const [page, type] = pages[path] ?? [];
  const kept = page !== undefined && path.startsWith(HTTP_CACHED);
  response.writeHead(page === undefined ? 404 : 200, {
    'content-type': type ?? html,
    'cache-control': kept ? 'max-age=31536000' : 'no-store',
  });
  response.end(page);
});
await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
const origin = `http://127.0.0.1:${server.address().port}`;
const siteUrl = `${origin}/site/?second=${SECOND}`;
const siteStartUrl = `${origin}/site/`;

// Notes the moment that the prompt, the run's last line, is in the page.
const WATCH = `() => {
  const prompt = ${JSON.stringify(prompt)};
  new MutationObserver((changes, observer) => {
    if (document.body !== null && document.body.textContent.includes(prompt)) {
      window.quillmoorShown = performance.timeOrigin + performance.now();
      observer.disconnect();
    }
  }).observe(document, { childList: true, subtree: true, characterData: true });
}`;

const now = () => performance.timeOrigin + performance.now();

// The milliseconds from navigation until the prompt, in a new tab; beforeLoad readies the tab.
async function timeLoad(engine, url, limit, beforeLoad = async () => {}) {
  await engine.open('about:blank', WATCH);
  await beforeLoad();
  const started = now();
  await engine.navigate(url);
  let shown;
  while ((shown = await engine.evaluate('() => window.quillmoorShown')) === undefined) {
    if (now() - started > limit) {
      throw new Error(`${engine.name} showed no prompt within ${limit} ms of ${url}`);
    }
    await pause(5);
  }
  return shown - started;
}

// Takes loads of each kind in turns, after one untimed load of each, so that no kind pays alone
// for what a browser sets up once.
async function timeInTurns(kinds, loads, load) {
  const times = Object.fromEntries(kinds.map((kind) => [kind, []]));
  for (let turn = -1; turn < loads; ++turn) {
    for (const kind of kinds) {
      const time = await load(kind);
      if (turn >= 0) {
        times[kind].push(time);
      }
    }
  }
  return times;
}

const isControlled = (engine) =>
  engine.evaluate('() => Boolean(navigator.serviceWorker?.controller)');
// Whether the open page came from the browser's HTTP cache: nothing was sent over the network for
// it, though it has a body.
const isFromHttpCache = (engine) =>
  engine.evaluate(`() => {
    const load = performance.getEntriesByType('navigation')[0];
    return load.transferSize === 0 && load.decodedBodySize > 0;
  }`);

async function waitForControl(engine) {
  await engine.open(siteUrl);
  for (const started = Date.now(); !(await isControlled(engine)); await pause(20)) {
    if (Date.now() - started > LOAD_LIMIT_MS) {
      throw new Error(`${engine.name}: the site's worker took no control`);
    }
  }
}

// Stops the site's worker, as the browser does once it has been idle a while.
async function stopWorker(engine) {
  const session = await engine.puppeteerPage().createCDPSession();
  await session.send('ServiceWorker.enable');
  await session.send('ServiceWorker.stopAllWorkers');
  await session.detach();
}

// The loads of the pages, and of the site with and without its worker, over the local server:
// the site's start URL, and a replay link, with no worker from the server and from the HTTP cache;
// where the engine can stop the worker, each also with the worker stopped first.
async function timeLocalLoads(engine) {
  const urls = {
    program: `${origin}/program?second=${SECOND}`,
    floor: `${origin}/floor`,
    static: `${origin}/static`,
    startUncontrolled: `${origin}/uncontrolled/`,
    startHttpCached: `${origin}${HTTP_CACHED}`,
    startControlled: siteStartUrl,
    uncontrolled: `${origin}/uncontrolled/?second=${SECOND}`,
    httpCached: `${origin}${HTTP_CACHED}?second=${SECOND}`,
    controlled: siteUrl,
  };
  const stopped = { startStopped: siteStartUrl, stopped: siteUrl };
  if (engine.can.devTools) {
    Object.assign(urls, stopped);
  }
  // A figure of the worker means nothing unless it controlled those loads, and no others; nor one
  // of the HTTP cache unless those loads came from it, and the server's from the server.
  const underWorker = {
    startUncontrolled: false,
    startHttpCached: false,
    startControlled: true,
    startStopped: true,
    uncontrolled: false,
    httpCached: false,
    controlled: true,
    stopped: true,
  };
  const fromHttpCache = {
    startUncontrolled: false,
    startHttpCached: true,
    uncontrolled: false,
    httpCached: true,
  };
  for (const kind of ['startHttpCached', 'httpCached']) {
    await timeLoad(engine, urls[kind], LOAD_LIMIT_MS);
  }
  return timeInTurns(Object.keys(urls), LOADS, async (kind) => {
    const ready = kind in stopped ? () => stopWorker(engine) : undefined;
    const time = await timeLoad(engine, urls[kind], LOAD_LIMIT_MS, ready);
    if (kind in underWorker && (await isControlled(engine)) !== underWorker[kind]) {
      throw new Error(
        `${engine.name}: the ${kind} site's page was not under the worker as its kind`,
      );
    }
    if (kind in fromHttpCache && (await isFromHttpCache(engine)) !== fromHttpCache[kind]) {
      throw new Error(
        `${engine.name}: the ${kind} site's page was not from the HTTP cache as its kind`,
      );
    }
    return time;
  });
}

// A DevTools session on the site's running worker. The worker's own fetches go through its
// target, not the page's, so a network that the page alone is given never slows them (see
// https://github.com/ChromeDevTools/devtools-protocol/issues/102). While a session is attached
// the worker is kept running.
async function attachToWorker(engine) {
  const browser = engine.puppeteerPage().browser();
  const isWorker = (target) => target.type() === 'service_worker';
  let worker = browser.targets().find(isWorker);
  if (worker === undefined) {
    const started = browser.waitForTarget(isWorker, { timeout: LOAD_LIMIT_MS });
    await engine.open(siteUrl);
    worker = await started;
  }
  return worker.createCDPSession();
}

async function emulateNetwork(session, conditions) {
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', conditions);
}

// Returning visits to the site, its worker installed and in control, with the page and its worker
// both on the slow network or both offline.
async function timeReturningLoads(engine) {
  const worker = await attachToWorker(engine);
  const networks = { slow: SLOW_NETWORK, offline: OFFLINE };
  try {
    return await timeInTurns(Object.keys(networks), RETURNING_LOADS, async (kind) => {
      let tab;
      const time = await timeLoad(engine, siteUrl, RETURNING_LOAD_LIMIT_MS, async () => {
        await emulateNetwork(worker, networks[kind]);
        tab = await engine.puppeteerPage().createCDPSession();
        await emulateNetwork(tab, networks[kind]);
      });
      await tab.detach();
      return time;
    });
  } finally {
    await worker.detach();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
// The mean of the middle half of the values: as steady as their median under the machine's load,
// and finer than Firefox's clock, which the page reads to the millisecond.
function midMean(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const quarter = Math.floor(sorted.length / 4);
  const middle = sorted.slice(quarter, sorted.length - quarter);
  return middle.reduce((sum, value) => sum + value, 0) / middle.length;
}
const ms = (value) => value.toFixed(1).padStart(9);
const ratio = (value) => value.toFixed(2).padStart(9);

// Each row of a run's table: a label, and the kind whose times it gives, where it was timed.
const ROWS = [
  ['page', 'program'],
  ["floor's page", 'floor'],
  ['static page', 'static'],
  ['start URL, no worker', 'startUncontrolled'],
  ['start URL, no worker, HTTP cache', 'startHttpCached'],
  ['start URL, under its worker', 'startControlled'],
  ['start URL, worker stopped', 'startStopped'],
  ['replay link, no worker', 'uncontrolled'],
  ['replay link, no worker, HTTP cache', 'httpCached'],
  ['replay link, under its worker', 'controlled'],
  ['replay link, worker stopped', 'stopped'],
  ['returning, slow network', 'slow'],
  ['returning, offline', 'offline'],
];
// Each ratio of two kinds' mid-means, where both were timed.
const RATIOS = [
  ["page / floor's page", 'program', 'floor'],
  ['page / static page', 'program', 'static'],
  ['start URL, worker / none', 'startControlled', 'startUncontrolled'],
  ['start URL, worker / HTTP cache', 'startControlled', 'startHttpCached'],
  ['start URL, stopped worker / none', 'startStopped', 'startUncontrolled'],
  ['start URL, stopped worker / HTTP cache', 'startStopped', 'startHttpCached'],
  ['replay link, worker / none', 'controlled', 'uncontrolled'],
  ['replay link, worker / HTTP cache', 'controlled', 'httpCached'],
  ['replay link, stopped worker / none', 'stopped', 'uncontrolled'],
  ['replay link, stopped worker / HTTP cache', 'stopped', 'httpCached'],
  ['HTTP cache / none, start URL', 'startHttpCached', 'startUncontrolled'],
  ['returning, slow / offline', 'slow', 'offline'],
];

const ratiosOf = (times) =>
  RATIOS.filter(([, kind, against]) => times[kind] && times[against]).map(
    ([label, kind, against]) => [label, midMean(times[kind]) / midMean(times[against])],
  );

function printRun(version, times) {
  console.log(
    `${version.padEnd(36)}${'loads'.padStart(6)}${'median'.padStart(9)}` +
      `${'mid-mean'.padStart(9)}${'min'.padStart(9)}${'max'.padStart(9)}`,
  );
  for (const [label, kind] of ROWS.filter(([, kind]) => times[kind])) {
    const kindTimes = times[kind];
    console.log(
      `${label.padEnd(36)}${String(kindTimes.length).padStart(6)}${ms(median(kindTimes))}` +
        `${ms(midMean(kindTimes))}${ms(Math.min(...kindTimes))}${ms(Math.max(...kindTimes))}`,
    );
  }
  for (const [label, value] of ratiosOf(times)) {
    console.log(`${label.padEnd(42)}${ratio(value)}`);
  }
}

// Each ratio's median over the runs, and its value in each run.
function printRatios(version, runsRatios) {
  console.log(
    `${`${version}, ${runsRatios.length} runs`.padEnd(42)}${'median'.padStart(9)}   runs`,
  );
  for (const [i, [label]] of runsRatios[0].entries()) {
    const values = runsRatios.map((ratios) => ratios[i][1]);
    const each = values.map((value) => value.toFixed(2)).join(' ');
    console.log(`${label.padEnd(42)}${ratio(median(values))}   ${each}`);
  }
}

console.log(
  'ms from navigation until the whole profile is shown; ratios of the mid-means, the means of the\n' +
    'middle half of the loads. The slow network is 100 kbit/s each way with 1.5 s round trips, for\n' +
    'the page and its worker alike. A stopped worker is stopped before each load, as the browser\n' +
    'stops one after a while unused.',
);
try {
  for (const name of ENGINE_NAMES) {
    const { engine, missing } = await startEngine(name);
    if (engine === undefined) {
      console.log(`${name}: ${missing}`);
      continue;
    }
    try {
      await waitForControl(engine);
      const runsRatios = [];
      for (let run = 0; run < Number(runs); ++run) {
        const local = await timeLocalLoads(engine);
        // Only the DevTools protocol can slow a worker's network.
        const returning = engine.can.devTools ? await timeReturningLoads(engine) : {};
        const times = { ...local, ...returning };
        console.log('');
        printRun(engine.version, times);
        runsRatios.push(ratiosOf(times));
      }
      if (runsRatios.length > 1) {
        console.log('');
        printRatios(engine.version, runsRatios);
      }
    } finally {
      await engine.close();
    }
  }
} finally {
  server.close();
}
