// The page in a real browser, from file:// and over HTTP: at held seconds it shows exactly the
// whole run that musl's generator gives for that second, decoded as Windows-1252; it keeps
// waiting on blank lines and ends on a character, as the console does; Run again gives the live
// clock's character and the replay link gives it back; a bad second in the link gives a note and
// a live run, and Run again after a long line waits for a new one; hiding JSPI changes nothing; it
// asks for nothing beyond itself and breaks none of its own Content-Security-Policy; a
// phone-sized window doesn't scroll sideways. Screenshots of each engine, desktop and phone sized,
// running and ended, go to SCREENSHOTS. However it ends, it closes the engine and its server.
// Usage: node page_test.mjs ENGINE PAGE SCREENSHOTS REPLAY_PROFILE RUNNER...
//   ENGINE names an engine of engines.mjs; RUNNER runs the replay tool, a module of the same
//   build. The browsers are found on PATH, or at QUILLMOOR_CHROMIUM, QUILLMOOR_FIREFOX,
//   QUILLMOOR_WEBKIT_DRIVER and QUILLMOOR_MINIBROWSER.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { pause, startEngine } from './engines.mjs';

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
// (2106-02-07, seed 0), musl's seed with the most topic draws, and the epoch; then the last
// second of a signed 64-bit time, whose nanoseconds are past the range of WASI's clock.
const HELD_SECONDS = ['1797854400', '2147483648', '4294967296', '4240408716', '0'];
const LAST_SECOND = '9223372036854775807';
// What the page says once the program has ended well.
const ENDED_TEXT = 'The program has ended.';
// An image that the page's policy refuses, put in by the test to show that a breach is seen.
const CANARY = 'policy-canary.png';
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
    field: element('typed').value,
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
  return ok;
}

// The checks of one run: at the first that fails, the page's note and ending text say why.
function runChecks() {
  let told = false;
  return (what, ok, detail, state) => {
    if (!check(what, ok, detail) && !told) {
      told = true;
      console.log(`     the note: ${JSON.stringify(state.note)}`);
      console.log(`     the ending: ${JSON.stringify(state.endedText)}`);
    }
    return ok;
  };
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

// Serves the page alone, with a report-only copy of its own policy that reports any breach back
// here, and keeps every request it gets and every report sent to it.
async function servePage(page) {
  const policy = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(page)[1];
  const requests = [];
  const reports = [];
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://page').pathname;
    if (request.method === 'POST' && path === '/policy-report') {
      let body = '';
      request.setEncoding('utf8');
      request.on('data', (part) => (body += part));
      request.on('end', () => reports.push(body));
      response.writeHead(204).end();
      return;
    }
    requests.push(`${request.method} ${request.url}`);
    if (request.method === 'GET' && path === '/') {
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
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, reports, server };
}

// Puts an image in the page that its policy refuses, to show that breaches are seen.
const ADD_CANARY = `() => {
  const image = document.createElement('img');
  image.alt = '';
  image.src = 'http://127.0.0.1:9/${CANARY}';
  document.body.append(image);
}`;

// Resolves to whether the condition holds within five seconds.
async function within(condition) {
  for (const started = Date.now(); Date.now() - started < 5000; await pause(50)) {
    if (await condition()) {
      return true;
    }
  }
  return false;
}

async function main() {
  let started;
  try {
    started = await startEngine(engineName);
  } catch (failure) {
    if (failure?.code === 'ERR_MODULE_NOT_FOUND') {
      console.log('skipped: puppeteer-core is not installed (npm ci)');
      process.exit(SKIPPED);
    }
    throw failure;
  }
  if (started.missing !== undefined) {
    console.log(`skipped: ${started.missing}, or there is no display`);
    process.exit(SKIPPED);
  }
  const { engine } = started;
  console.log(`${engine.name}: ${engine.version}`);
  mkdirSync(screenshots, { recursive: true });
  const page = readFileSync(pagePath, 'utf8');
  const served = await servePage(page);
  try {
    await testPage(engine, served);
  } finally {
    await engine.close().catch(() => {});
    served.server.closeAllConnections();
    served.server.close();
  }
  const outside = served.requests.filter((request) => !/^GET \/(\?second=[^ ]*)?$/.test(request));
  check('the server got no request but for the page', outside.length === 0, outside.join('\n'));
  const breaches = served.reports.filter((report) => !report.includes(CANARY));
  check('no report of a breach of the policy', breaches.length === 0, breaches.join('\n'));
  console.log(`\n${failures.length === 0 ? 'passed' : `${failures.length} failed`}`);
  process.exitCode = failures.length === 0 ? 0 : 1;
}

// Every check of the page in one engine, with the server that serves it.
async function testPage(engine, served) {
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
    const checkRun = runChecks();
    let state = await waitFor(engine, (s) => s.waiting && s.output === expected);
    checkRun(
      `second ${second}: the whole run, then the field has the focus`,
      state.output === expected && state.waiting,
      difference(state.output, expected),
      state,
    );
    checkRun(
      `second ${second}: the note names the held second`,
      state.note === `This run holds the clock at second ${second}, as its replay link asks.`,
      state.note,
      state,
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
      checkRun(
        `second ${second}: blank lines are echoed and the program keeps waiting`,
        state.output === expected + echoed && !state.ended && state.waiting,
        difference(state.output, expected + echoed),
        state,
      );
    }
    await engine.typeLine(lines.at(-1));
    echoed += `${lines.at(-1)}\n`;
    state = await waitFor(engine, (s) => s.ended);
    checkRun(
      `second ${second}: a character ends the run, and the page says it ended well`,
      state.ended && state.endedText === ENDED_TEXT,
      state.endedText,
      state,
    );
    checkRun(
      `second ${second}: Run again has the focus, for the keyboard`,
      state.focused === 'again',
      state.focused,
      state,
    );
    checkRun(
      `second ${second}: the typed lines are echoed`,
      state.output === expected + echoed,
      difference(state.output, expected + echoed),
      state,
    );
    checkRun(
      `second ${second}: the replay link holds it`,
      secondOfReplay(state.replay) === second,
      state.replay,
      state,
    );
    if (pictures !== undefined) {
      await picture(`${pictures}-ended`);
    }
    return state;
  };

  // A run on the live clock, from the state at its prompt: it gives the character of a second
  // of its run, which the replay link names.
  const liveRun = async (what, before) => {
    const checkRun = runChecks();
    let state = await waitFor(engine, (s) => s.waiting && s.output.endsWith(prompt));
    await engine.typeLine('x');
    state = await waitFor(engine, (s) => s.ended);
    const after = Math.floor(Date.now() / 1000);
    const second = secondOfReplay(state.replay);
    checkRun(
      `${what}: it ends well, and the replay link names a second of the run`,
      state.endedText === ENDED_TEXT &&
        second !== null &&
        Number(second) >= before &&
        Number(second) <= after,
      `${second} outside ${before}..${after}`,
      state,
    );
    if (second !== null) {
      const expected = `${runOf(second)}x\n`;
      checkRun(
        `${what}: the live second's character`,
        state.output === expected,
        difference(state.output, expected),
        state,
      );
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
    if (engine.canPrepare) {
      check(
        `${originName}: no breach of the page's policy`,
        ended.violations.length === 0,
        ended.violations.join('\n'),
      );
      await engine.evaluate(ADD_CANARY);
      const seen = await within(async () =>
        (await engine.evaluate(SNAPSHOT)).violations.some((v) => v.includes(CANARY)),
      );
      check(`${originName}: the breach check sees a refused image`, seen);
    } else if (originName === 'file://') {
      console.log(
        `skip file://: no breach check, as ${engine.name}'s driver runs nothing before the ` +
          "page's own scripts and a file has no report-only policy",
      );
    }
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
      check('what follows its last line break stays in the field', pasted.field === 'cd');

      // A line longer than the program's input buffer ends the run on its first letter and
      // leaves the rest unread, which the next run must not take.
      await engine.open(`${base}?second=${HELD_SECONDS[0]}`, prepare);
      await waitFor(engine, (s) => s.waiting);
      await engine.typeLine(`o${'a'.repeat(99)}`);
      await waitFor(engine, (s) => s.ended);
      before = now();
      await engine.click('#again');
      await pause(500);
      const waiting = await engine.evaluate(SNAPSHOT);
      check(
        'after a long line, Run again waits for a new line',
        !waiting.ended && waiting.waiting && waiting.output.endsWith(prompt),
        `ended: ${waiting.ended}, ${waiting.endedText}`,
      );
      await liveRun('Run again after a long line', before);

      // JSPI, where the engine ships it, is hidden for one run: the page must not need it.
      const hasJspi = (await engine.evaluate(SNAPSHOT)).suspending === 'function';
      if (hasJspi !== engine.jspi) {
        console.log(
          `note: ${engine.name} ${hasJspi ? 'ships' : 'lacks'} JSPI, unlike the engines' ` +
            'registry says: correct its entry',
        );
      }
      if (!hasJspi) {
        console.log(`${engine.name} has no JSPI: every run above ran without it`);
      } else if (
        check(`${engine.name} has JSPI and can hide it before the page runs`, engine.canPrepare)
      ) {
        const state = await heldRun(base, HELD_SECONDS[0], {
          lines: ['', 'x'],
          prepareWith: WITHOUT_JSPI,
        });
        check('with WebAssembly.Suspending hidden', state.suspending === 'undefined');
      }

      // The report-only policy that the server sends reports a breach back to it.
      await engine.open(`${base}?second=${HELD_SECONDS[0]}`, prepare);
      await waitFor(engine, (s) => s.waiting);
      await engine.evaluate(ADD_CANARY);
      check(
        'HTTP: a refused image is reported to the server',
        await within(() => served.reports.some((report) => report.includes(CANARY))),
      );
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
}

await main();
