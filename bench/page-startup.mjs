// Measures the page in Chromium and in Firefox: the time from navigation until the whole profile
// is on the page, against a static page that holds the same text, and against the same page
// around the plain C floor's module (bench/floor.c). Each figure is the median of many loads,
// taken in turns over one HTTP server, each in a new tab. It prints figures and never fails on
// them. Run by bench/page-startup.sh, which builds the pages first.
// Usage: node page-startup.mjs PAGE FLOOR_PAGE REPLAY_PROFILE RUNNER...
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { pause, startEngine } from '../tests/web/engines.mjs';

const LOADS = 31;
// Far longer than any load takes: a page that never shows its prompt fails the benchmark.
const LOAD_LIMIT_MS = 10000;
// The engines that can note the moment of a load before the page's own scripts run.
const ENGINE_NAMES = ['chromium', 'firefox'];
// 2026-12-21 12:00:00, held by the program's page so that it shows one text on every load.
const SECOND = '1797854400';
const [programPage, floorPage, replayProfile, ...runner] = process.argv.slice(2);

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
const pages = {
  '/static': staticPage,
  '/program': program,
  '/floor': readFileSync(floorPage, 'utf8'),
};
const server = createServer((request, response) => {
  const page = pages[new URL(request.url, 'http://bench').pathname];
  response.writeHead(page === undefined ? 404 : 200, {
    'content-type': 'text/html; charset=utf-8',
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
  const times = { static: [], program: [], floor: [] };
  const urls = {
    static: `${origin}/static`,
    program: `${origin}/program?second=${SECOND}`,
    floor: `${origin}/floor`,
  };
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
  console.log(
    `${engine.version.padEnd(30)} ${median(times.static).toFixed(1).padStart(8)}` +
      `${median(times.floor).toFixed(1).padStart(8)}${program.toFixed(1).padStart(8)}` +
      `${against('static').padStart(10)}${against('floor').padStart(10)}`,
  );
}

console.log(`median of ${LOADS} loads, ms from navigation until the whole profile is shown`);
console.log(
  `${'browser'.padEnd(30)} ${'static'.padStart(8)}${'floor'.padStart(8)}${'program'.padStart(8)}` +
    `${'/static'.padStart(10)}${'/floor'.padStart(10)}`,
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
