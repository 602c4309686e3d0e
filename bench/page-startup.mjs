// Measures the page in Chromium and in Firefox: the time from navigation until the whole profile
// is on the page, against a static page that holds the same text, against the same page around
// the plain C floor's module (bench/floor.c), and the site's copy of the page under the control
// of its worker against the page alone. Each figure is the median of many loads,
// taken in turns over one HTTP server, each in a new tab. It prints figures and never fails on
// them. Run by bench/page-startup.sh, which builds the pages first.
// Usage: node page-startup.mjs PAGE FLOOR_PAGE SITE REPLAY_PROFILE RUNNER...
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { createServer } from 'node:http';
import { pause, startEngine } from '../tests/web/engines.mjs';

const LOADS = 31;
// Far longer than any load takes: a page that never shows its prompt fails the benchmark.
const LOAD_LIMIT_MS = 10000;
// The engines that can note the moment of a load before the page's own scripts run.
const ENGINE_NAMES = ['chromium', 'firefox'];
// 2026-12-21 12:00:00, held by the program's page so that it shows one text on every load.
const SECOND = '1797854400';
const [programPage, floorPage, sitePath, replayProfile, ...runner] = process.argv.slice(2);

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
// The site, whose page its worker controls once it has been visited.
for (const [file, type] of [
  ['index.html', html],
  ['service-worker.js', 'text/javascript'],
  ['quillmoor.webmanifest', 'application/manifest+json'],
  ['quillmoor.svg', 'image/svg+xml'],
  ['apple-touch-icon.png', 'image/png'],
]) {
  pages[`/site/${file === 'index.html' ? '' : file}`] = [readFileSync(join(sitePath, file)), type];
}
const server = createServer((request, response) => {
  const [page, type] = pages[new URL(request.url, 'http://bench').pathname] ?? [];
  response.writeHead(page === undefined ? 404 : 200, {
    'content-type': type ?? html,
    'cache-control': 'no-store',
  });
  response.end(page);
});
await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
const origin = `http://127.0.0.1:${server.address().port}`;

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

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(engine) {
  const times = { static: [], program: [], floor: [], site: [] };
  const urls = {
    static: `${origin}/static`,
    program: `${origin}/program?second=${SECOND}`,
    floor: `${origin}/floor`,
    site: `${origin}/site/?second=${SECOND}`,
  };
  // The site's worker installed and in control before its page is timed.
  await engine.open(urls.site);
  const controlled = () => engine.evaluate('() => Boolean(navigator.serviceWorker.controller)');
  for (const started = Date.now(); !(await controlled()); await pause(20)) {
    if (Date.now() - started > LOAD_LIMIT_MS) {
      throw new Error(`${engine.name}: the site's worker took no control`);
    }
  }
  // One load of each first, so that no kind pays alone for what a browser sets up once.
  for (let load = -1; load < LOADS; ++load) {
    for (const kind of Object.keys(times)) {
      await engine.open('about:blank', WATCH);
      const started = performance.timeOrigin + performance.now();
      await engine.navigate(urls[kind]);
      let shown;
      while ((shown = await engine.evaluate('() => window.quillmoorShown')) === undefined) {
        if (performance.timeOrigin + performance.now() - started > LOAD_LIMIT_MS) {
          throw new Error(`${engine.name} showed no prompt within ${LOAD_LIMIT_MS} ms of ${kind}`);
        }
        await pause(5);
      }
      if (load >= 0) {
        times[kind].push(shown - started);
      }
    }
  }
  const program = median(times.program);
  const against = (kind) => (program / median(times[kind])).toFixed(2);
  const controlledAgainst = (median(times.site) / program).toFixed(2);
  console.log(
    `${engine.version.padEnd(30)} ${median(times.static).toFixed(1).padStart(8)}` +
      `${median(times.floor).toFixed(1).padStart(8)}${program.toFixed(1).padStart(8)}` +
      `${median(times.site).toFixed(1).padStart(8)}` +
      `${against('static').padStart(10)}${against('floor').padStart(10)}` +
      `${controlledAgainst.padStart(14)}`,
  );
}

console.log(`median of ${LOADS} loads, ms from navigation until the whole profile is shown`);
console.log(
  `${'browser'.padEnd(30)} ${'static'.padStart(8)}${'floor'.padStart(8)}${'program'.padStart(8)}` +
    `${'site'.padStart(8)}${'/static'.padStart(10)}${'/floor'.padStart(10)}` +
    `${'site/program'.padStart(14)}`,
);
try {
  for (const name of ENGINE_NAMES) {
    const { engine, missing } = await startEngine(name);
    if (engine === undefined) {
      console.log(`${name}: ${missing}`);
      continue;
    }
    try {
      await measure(engine);
    } finally {
      await engine.close();
    }
  }
} finally {
  server.close();
}
