// The page in a real browser, from file:// and over HTTP: at held seconds it shows exactly the
// whole run that musl's generator gives for that second, decoded as Windows-1252; it keeps
// waiting on blank lines and ends on a character, as the console does; Run again gives the live
// clock's character and the replay link gives it back; a bad second in the link gives a note and
// a live run; hiding JSPI changes nothing; it asks for nothing beyond itself and breaks none of
// its own Content-Security-Policy; a phone-sized window doesn't scroll sideways. Screenshots of
// each engine, desktop and phone sized, running and ended, go to SCREENSHOTS.
// Usage: node page_test.mjs ENGINE PAGE SCREENSHOTS REPLAY_PROFILE RUNNER...
//   ENGINE is chromium, firefox or webkit; RUNNER runs the replay tool, a module of the same build.
//   The browsers are found on PATH, or at QUILLMOOR_CHROMIUM, QUILLMOOR_FIREFOX,
//   QUILLMOOR_WEBKIT_DRIVER and QUILLMOOR_MINIBROWSER.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { pause } from './engines.mjs';

const SKIPPED = 77;
const [engineName, pagePath, screenshots, replayProfile, ...runner] = process.argv.slice(2);

// The whole run of a second, as the replay tool prints it.
const runs = new Map();
function runOf(second) {
  if (!runs.has(second)) {
    const bytes = execFileSync(runner[0], [
      ...runner.slice(1),
      replayProfile,
      'musl',
      second,
      '--framed',
    ]);
    runs.set(second, new TextDecoder('windows-1252').decode(bytes));
  }
  return runs.get(second);
}

// Held seconds: 2026-12-21 12:00:00, the first second past 2^31 (2038-01-19), the first past 2^32
// (2106-02-07, seed 0), musl's seed with the most topic draws, and the last second of a signed
// 64-bit time, whose nanoseconds are past the range of WASI's clock.
const HELD_SECONDS = ['1797854400', '2147483648', '4294967296', '4240408716'];
const LAST_SECOND = '9223372036854775807';
// 2026-12-21 12:00:04, whose hero comes from the town with the one accented letter.
const E_ACUTE_SECOND = '1797854404';
// Each bad query, and what its note must say.
const BAD_QUERIES = [
  ['second=', 'empty'],
  ['second=soon', 'not a whole number'],
  ['second=1.5', 'not a whole number'],
  ['second=%2B7', 'not a whole number'],
  ['second=-1', 'negative'],
  ['second=9223372036854775808', 'beyond 64-bit seconds'],
  ['second=7&second=7', 'more than once'],
];

const SNAPSHOT = `() => {
  const element = (id) => document.getElementById(id);
  const root = document.documentElement;
  return {
    output: element('output').textContent,
    note: element('note').hidden ? '' : element('note').textContent,
    ended: !element('ended').hidden,
    endedText: element('ended-text').textContent,
    replay: element('replay').getAttribute('href'),
    waiting: !element('line').hidden && document.activeElement === element('typed'),
    focused: document.activeElement?.id ?? '',
    requests: performance.getEntriesByType('resource').map((entry) => entry.name),
    sideways: root.scrollWidth > root.clientWidth,
    width: root.clientWidth,
    violations: window.quillmoorViolations ?? [],
    suspending: typeof WebAssembly.Suspending,
  };
}`;

// Run in the page before its own scripts, where the engine can: notes every breach of the page's
// policy, and, for one run, hides JSPI.
const WATCH_POLICY = `() => {
  window.quillmoorViolations = [];
  document.addEventListener('securitypolicyviolation', (event) =>
    window.quillmoorViolations.push(event.violatedDirective + ' ' + event.blockedURI));
}`;
const WITHOUT_JSPI = `() => {
  (${WATCH_POLICY})();
  delete WebAssembly.Suspending;
  delete WebAssembly.promising;
}`;
const failures = [];
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) {
    failures.push(what);
    if (detail !== '') {
      console.log(`     ${detail.replaceAll('\n', '\n     ')}`);
    }
  }
}

// The page's state once it satisfies a condition, or the last state seen after ten seconds.
async function waitFor(engine, condition) {
  let state;
  for (const started = Date.now(); Date.now() - started < 10000; await pause(50)) {
    state = await engine.evaluate(SNAPSHOT);
    if (condition(state)) {
      break;
    }
  }
  return state;
}

// Where the first difference between two texts is, for a failed comparison.
function difference(shown, expected) {
  let at = 0;
  while (at < shown.length && shown[at] === expected[at]) {
    ++at;
  }
  const around = (text) => JSON.stringify(text.slice(Math.max(0, at - 30), at + 30));
  return `at character ${at}: shown ${around(shown)}, expected ${around(expected)}`;
}

function checkText(what, shown, expected) {
  check(what, shown === expected, shown === expected ? '' : difference(shown, expected));
}

const secondOfReplay = (href) => new URLSearchParams(href ?? '').get('second');

async function findEngine() {
  const { chromium, firefox, webkit, findProgram } = await import('./engines.mjs');
  const found = {
    chromium: () => findProgram([process.env.QUILLMOOR_CHROMIUM ?? 'chromium']),
    firefox: () => findProgram([process.env.QUILLMOOR_FIREFOX ?? 'firefox-esr', 'firefox']),
    webkit: () => {
      const driver = findProgram([process.env.QUILLMOOR_WEBKIT_DRIVER ?? 'WebKitWebDriver']);
      const browser = findProgram([
        process.env.QUILLMOOR_MINIBROWSER ??
          `/usr/lib/${process.arch === 'x64' ? 'x86_64' : 'aarch64'}-linux-gnu/webkit2gtk-4.1/MiniBrowser`,
      ]);
      return driver && browser && process.env.DISPLAY ? [driver, browser] : undefined;
    },
  }[engineName];
  const start = { chromium, firefox, webkit: (paths) => webkit(...paths) }[engineName];
  if (found === undefined) {
    console.error(`no engine ${engineName}: chromium, firefox or webkit`);
    process.exit(1);
  }
  const paths = found();
  if (paths === undefined) {
    console.log(`skipped: ${engineName} is not installed (or, for webkit, there is no display)`);
    process.exit(SKIPPED);
  }
  return start(paths);
}

// Serves the page alone, with a report-only copy of its own policy that reports any breach back
// here, and keeps every request it gets.
async function servePage(page) {
  const policy = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(page)[1];
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(`${request.method} ${request.url}`);
    if (request.method === 'GET' && new URL(request.url, 'http://page').pathname === '/') {
      response.writeHead(200, {
        'content-type': 'text/html; charset=utf-8',
        'content-security-policy-report-only': `${policy}; report-uri /policy-report`,
      });
      response.end(page);
      return;
    }
    request.resume();
    response.writeHead(404).end();
  });
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, server };
}

async function main() {
  let engine;
  try {
    engine = await findEngine();
  } catch (failure) {
    if (failure?.code === 'ERR_MODULE_NOT_FOUND') {
      console.log('skipped: puppeteer-core is not installed (npm ci)');
      process.exit(SKIPPED);
    }
    throw failure;
  }
  console.log(`${engine.name}: ${engine.version}`);
  mkdirSync(screenshots, { recursive: true });
  const page = readFileSync(pagePath, 'utf8');
  const served = await servePage(page);
  const origins = [
    ['file://', pathToFileURL(resolve(pagePath)).href],
    ['HTTP', served.url],
  ];
  const prepare = engine.canPrepare ? WATCH_POLICY : undefined;
  const prompt = runOf(HELD_SECONDS[0]).split('\n').pop();
  const picture = (name) => engine.screenshot(`${screenshots}/${engine.name}-${name}.png`);

  // One run at a held second from the link, ended by typed lines; returns the ended state.
  const heldRun = async (base, second, { lines = ['x'], prepareWith = prepare, pictures } = {}) => {
    await engine.open(`${base}?second=${second}`, prepareWith);
    const expected = runOf(second);
    let state = await waitFor(engine, (s) => s.waiting && s.output === expected);
    checkText(
      `second ${second}: the whole run, then the field has the focus`,
      state.output,
      expected,
    );
    check(
      `second ${second}: the note names the held second`,
      state.note.includes(second),
      state.note,
    );
    if (pictures !== undefined) {
      await picture(`${pictures}-running`);
    }
    let echoed = '';
    for (const line of lines.slice(0, -1)) {
      await engine.typeLine(line);
      echoed += `${line}\n`;
    }
    if (lines.length > 1) {
      state = await waitFor(engine, (s) => s.output === expected + echoed);
      await pause(300);
      state = await engine.evaluate(SNAPSHOT);
      check(
        `second ${second}: blank lines are echoed and the program keeps waiting`,
        state.output === expected + echoed && !state.ended && state.waiting,
        difference(state.output, expected + echoed),
      );
    }
    await engine.typeLine(lines.at(-1));
    echoed += `${lines.at(-1)}\n`;
    state = await waitFor(engine, (s) => s.ended);
    check(`second ${second}: a character ends the run`, state.ended, state.endedText);
    check(`second ${second}: Run again has the focus, for the keyboard`, state.focused === 'again');
    checkText(`second ${second}: the typed lines are echoed`, state.output, expected + echoed);
    check(`second ${second}: the replay link holds it`, secondOfReplay(state.replay) === second);
    if (pictures !== undefined) {
      await picture(`${pictures}-ended`);
    }
    return state;
  };

  // A run on the live clock, from the state at its prompt: it gives the character of a second
  // of its run, which the replay link names.
  const liveRun = async (what, before) => {
    let state = await waitFor(engine, (s) => s.waiting && s.output.endsWith(prompt));
    await engine.typeLine('x');
    state = await waitFor(engine, (s) => s.ended);
    const after = Math.floor(Date.now() / 1000);
    const second = secondOfReplay(state.replay);
    check(
      `${what}: the replay link names a second of the run`,
      second !== null && Number(second) >= before && Number(second) <= after,
      `${second} outside ${before}..${after}`,
    );
    if (second !== null) {
      checkText(`${what}: the live second's character`, state.output, `${runOf(second)}x\n`);
    }
    return state;
  };
  const now = () => Math.floor(Date.now() / 1000);

  await engine.setViewport(1000, 900);
  for (const [originName, base] of origins) {
    console.log(`\n${engine.name} from ${originName}`);
    check(
      `second ${E_ACUTE_SECOND} shows the \u00e9`,
      runOf(E_ACUTE_SECOND).includes('Harjel\u00e9'),
    );
    const ended = await heldRun(base, E_ACUTE_SECOND, {
      lines: ['  ', '', 'x'],
      pictures: originName === 'HTTP' ? 'desktop' : undefined,
    });
    check(`${originName}: the page asks for nothing beyond itself`, ended.requests.length === 0);
    check(
      `${originName}: no breach of the page's policy`,
      ended.violations.length === 0,
      ended.violations.join('\n'),
    );
    for (const second of HELD_SECONDS) {
      await heldRun(base, second);
    }

    let before = now();
    await engine.click('#again');
    const again = await liveRun(`${originName}, Run again`, before);
    check(`${originName}, Run again: no note of the held second`, again.note === '', again.note);
    const live = secondOfReplay(again.replay);
    if (live !== null) {
      await heldRun(base, live);
    }

    if (originName === 'HTTP') {
      await heldRun(base, LAST_SECOND);
      for (const [query, fault] of BAD_QUERIES) {
        before = now();
        await engine.open(`${base}?${query}`, prepare);
        const state = await liveRun(`?${query}`, before);
        check(
          `?${query}: a note that the second is ${fault}, and the live clock`,
          state.note.includes(fault) && state.note.includes('live clock'),
          state.note,
        );
      }

      await engine.open(`${base}?second=${HELD_SECONDS[0]}`, prepare);
      await waitFor(engine, (s) => s.waiting);
      await engine.paste('\n  \nab\ncd');
      const pasted = await waitFor(engine, (s) => s.ended);
      checkText(
        'a pasted block ends the run at its first non-blank character',
        pasted.output,
        `${runOf(HELD_SECONDS[0])}\n  \nab\n`,
      );

      if (engine.canPrepare) {
        const state = await heldRun(base, HELD_SECONDS[0], {
          lines: ['', 'x'],
          prepareWith: WITHOUT_JSPI,
        });
        check('with WebAssembly.Suspending hidden', state.suspending === 'undefined');
      } else {
        const state = await engine.evaluate(SNAPSHOT);
        check(
          `${engine.name} has no JSPI, so it runs without it`,
          state.suspending === 'undefined',
        );
      }
    }
  }

  // A phone's width: the run with the most draws wraps instead of scrolling sideways. A WebKit
  // window can't be made as narrow as a phone, so it shows its narrowest.
  await engine.setViewport(360, 740);
  for (const second of [HELD_SECONDS[3], E_ACUTE_SECOND]) {
    const pictures = second === E_ACUTE_SECOND;
    await engine.open(`${served.url}?second=${second}`, prepare);
    let state = await waitFor(engine, (s) => s.waiting);
    const width = `second ${second} at phone size (${state.width} pixels)`;
    check(`${width}: no sideways scrolling while running`, !state.sideways);
    if (pictures) {
      await picture('phone-running');
    }
    await engine.typeLine('x');
    state = await waitFor(engine, (s) => s.ended);
    check(`${width}: no sideways scrolling once ended`, !state.sideways);
    if (pictures) {
      await picture('phone-ended');
    }
  }

  // The dark colour scheme, where the engine can be told to prefer it.
  if (engine.preferDark !== undefined && (await engine.preferDark())) {
    await engine.setViewport(1000, 900);
    await engine.open(`${served.url}?second=${E_ACUTE_SECOND}`, prepare);
    await waitFor(engine, (s) => s.waiting);
    await picture('desktop-dark-running');
  }

  await engine.close();
  served.server.close();
  const outside = served.requests.filter((request) => !/^GET \/(\?second=[^ ]*)?$/.test(request));
  check('the server got no request but for the page', outside.length === 0, outside.join('\n'));
  console.log(`\n${failures.length === 0 ? 'passed' : `${failures.length} failed`}`);
  process.exitCode = failures.length === 0 ? 0 : 1;
}

await main();
