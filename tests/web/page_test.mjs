// The page in a real browser, from file:// and over HTTP: at held seconds it shows exactly the
// whole run that musl's generator gives for that second, decoded as Windows-1252; it keeps
// waiting on blank lines and ends on a character, as the console does; Run again gives the live
// clock's character and the replay link gives it back; a bad second in the link gives a note and
// a live run, and Run again after a long line waits for a new one; hiding JSPI changes nothing; it
// asks for nothing beyond itself and breaks none of its own Content-Security-Policy, nor does the
// site's copy of it from a file; Copy, Share and the printed page keep a character; a phone-sized
// window doesn't scroll sideways; axe-core finds nothing, light or dark. Screenshots of each
// engine, desktop and phone sized, running and ended, light and dark, and printed where the engine
// can print, go to SCREENSHOTS. However it ends, it closes the engine and its server.
// Usage: node page_test.mjs ENGINE PAGE SCREENSHOTS REPLAY_PROFILE RUNNER...
//   ENGINE names an engine of engines.mjs; RUNNER runs the replay tool, a module of the same
//   build. The browsers are found on PATH, or at QUILLMOOR_CHROMIUM, QUILLMOOR_FIREFOX,
//   QUILLMOOR_WEBKIT_DRIVER and QUILLMOOR_MINIBROWSER.
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  check,
  checkText,
  difference,
  finish,
  replayOf,
  runChecks,
  secondOfReplay,
  SNAPSHOT,
  startEngineOrSkip,
  waitFor,
} from './checks.mjs';
import { pause, poll, startEngine } from './engines.mjs';

const [engineName, pagePath, screenshots, replayProfile, ...runner] = process.argv.slice(2);
const runOf = replayOf(replayProfile, runner);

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

// axe-core, put in the page by the test, returns the rules that the page breaks.
const AXE_SOURCE = readFileSync(
  createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
  'utf8',
);
const AXE_RUN = `() => {
  if (window.axe === undefined) {
    ${AXE_SOURCE}
  }
  return window.axe
    .run(document, {
      runOnly: {
        type: 'tag',
        values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'],
      },
    })
    .then((results) =>
      results.violations.map(
        (rule) => rule.id + ': ' + rule.nodes.map((node) => node.target.join(' ')).join(', '),
      ),
    );
}`;

async function checkAccessible(engine, what) {
  const violations = await engine.evaluateAsync(AXE_RUN);
  check(
    `${what}: axe-core finds no violation`,
    Array.isArray(violations) && violations.length === 0,
    JSON.stringify(violations, null, 1),
  );
}

// Run in the page before its own scripts: a clipboard that refuses to be written, and a browser
// that can share, as a phone's can.
const REFUSE_CLIPBOARD = `() => {
  navigator.clipboard.writeText = () =>
    Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'));
}`;
const SHARE_AS_A_PHONE = `() => {
  Object.defineProperty(Navigator.prototype, 'share', {
    configurable: true,
    value: async (data) => {
      window.quillmoorShared = data;
    },
  });
}`;
const SELECTION = `() => getSelection().toString()`;

async function main() {
  const engine = await startEngineOrSkip(engineName);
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
  finish();
}

// The site's copy of the page opened from a file runs as the page does, and joins no site: no
// manifest, no touch icon, no worker, no error in its console and no breach of its policy.
async function checkSitePageFromFile(engine, url, prepare) {
  console.log(`\n${engine.name}: the site's page from file://`);
  await engine.open(`${url}?second=${E_ACUTE_SECOND}`, prepare);
  const state = await waitFor(engine, (s) => s.waiting);
  check("file://: the site's page runs the program", state.output === runOf(E_ACUTE_SECOND));
  const links = await engine.evaluate(
    `() => document.querySelectorAll('link[rel=manifest], link[rel=apple-touch-icon]').length`,
  );
  const registered = await engine.evaluateAsync(
    `() => navigator.serviceWorker?.getRegistrations().then((all) => all.length, () => 0) ?? 0`,
  );
  check('file://: no manifest, touch icon or worker', links === 0 && registered === 0);
  if (engine.can.consoleErrors) {
    const errors = engine.consoleErrors();
    check('file://: no error in the console', errors.length === 0, errors.join('\n'));
  }
  if (engine.can.prepare) {
    check(
      'file://: no breach of the policy',
      state.violations.length === 0,
      state.violations.join(),
    );
  }
}

// Copy puts what the page shows on the clipboard, or selects it where the clipboard is refused;
// Share, where the browser can share, sends the replay link; printed, the page is the profile
// alone, black on white.
async function checkKeeping(engine, base, heldRun, picture) {
  if (engine.can.clipboard) {
    await engine.grantClipboard(new URL(base).origin);
  }
  let state = await heldRun(base, E_ACUTE_SECOND);
  await engine.click('#copy');
  state = await waitFor(engine, (s) => s.kept !== '');
  if (state.kept === 'Copied.') {
    const copied = await engine.evaluateAsync(
      `() => navigator.clipboard.readText().catch((failure) => ({ unread: String(failure) }))`,
    );
    if (typeof copied === 'string') {
      checkText(
        'Copy puts the text as the page shows it on the clipboard, the \u00e9 too',
        copied,
        state.output,
      );
    } else {
      console.log(`skip reading the clipboard back: ${engine.name} refuses it (${copied.unread})`);
    }
  } else {
    checkText(
      'where Copy is refused, the text is selected',
      await engine.evaluate(SELECTION),
      state.output,
    );
  }
  if (engine.can.prepare) {
    await heldRun(base, E_ACUTE_SECOND, { prepareWith: REFUSE_CLIPBOARD });
    await engine.click('#copy');
    state = await waitFor(engine, (s) => s.kept !== '');
    check('a refused clipboard: the page says so', /selected/.test(state.kept), state.kept);
    checkText(
      'a refused clipboard: the text is selected',
      await engine.evaluate(SELECTION),
      state.output,
    );

    state = await heldRun(base, E_ACUTE_SECOND, { prepareWith: SHARE_AS_A_PHONE });
    check('where the browser can share, Share is offered', state.canShare);
    await engine.click('#share');
    const shared = await engine.evaluate(`() => window.quillmoorShared?.url ?? ''`);
    check(
      'Share sends the replay link',
      secondOfReplay(new URL(shared || 'x:', base).search) === E_ACUTE_SECOND,
      shared,
    );
  }
  state = await heldRun(base, E_ACUTE_SECOND);
  const canShare = await engine.evaluate(`() => typeof navigator.share === 'function'`);
  check(
    `Share is offered only where the browser can share (${canShare})`,
    state.canShare === canShare,
  );

  if (engine.can.print) {
    await engine.showPrinted(true);
    const printed = await engine.evaluate(`() => {
      const shown = (selector) => getComputedStyle(document.querySelector(selector)).display !== 'none';
      const body = getComputedStyle(document.body);
      return { alone: shown('#output') && !['header', '#line', '#ended', '#note'].some(shown),
        colours: body.color + ' on ' + body.backgroundColor };
    }`);
    check('printed: the profile alone', printed.alone);
    check(
      'printed: black on white',
      printed.colours === 'rgb(0, 0, 0) on rgb(255, 255, 255)',
      printed.colours,
    );
    await picture('printed');
    await engine.showPrinted(false);
  } else {
    console.log(`skip the printed page: ${engine.name}'s driver can't show it`);
  }
}

// axe-core's checks of WCAG 2.2 A and AA and of its best practices, while the program waits and
// once it has ended, at desktop and phone sizes, in one colour scheme; with a screenshot of each.
async function checkLooks(engine, served, prepare, scheme) {
  console.log(`\n${engine.name}, ${scheme}`);
  for (const [size, viewport] of [
    ['desktop', [1000, 900]],
    ['phone', [360, 740]],
  ]) {
    await engine.setViewport(...viewport);
    const look = `${size}${scheme === 'dark' ? '-dark' : ''}`;
    const picture = (name) => engine.screenshot(`${screenshots}/${engine.name}-${name}.png`);
    await engine.open(`${served.url}?second=${E_ACUTE_SECOND}`, prepare);
    await waitFor(engine, (s) => s.waiting);
    const dark = await engine.evaluate(`() => matchMedia('(prefers-color-scheme: dark)').matches`);
    check(`${look}: the page is in the ${scheme} scheme`, dark === (scheme === 'dark'));
    await checkAccessible(engine, `${look}, running`);
    await picture(`${look}-running`);
    await engine.typeLine('x');
    await waitFor(engine, (s) => s.ended);
    await checkAccessible(engine, `${look}, ended`);
    await picture(`${look}-ended`);
  }
}

// Every check of the page in one engine, with the server that serves it.
async function testPage(engine, served) {
  const origins = [
    ['file://', pathToFileURL(resolve(pagePath)).href],
    ['HTTP', served.url],
  ];
  const prepare = engine.can.prepare ? WATCH_POLICY : undefined;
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
  const sitePage = join(dirname(pagePath), 'site', 'index.html');
  if (existsSync(sitePage)) {
    await checkSitePageFromFile(engine, pathToFileURL(resolve(sitePage)).href, prepare);
  }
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
    if (engine.can.prepare) {
      check(
        `${originName}: no breach of the page's policy`,
        ended.violations.length === 0,
        ended.violations.join('\n'),
      );
      await engine.evaluate(ADD_CANARY);
      const seen = await poll(async () =>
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
        check(`${engine.name} has JSPI and can hide it before the page runs`, engine.can.prepare)
      ) {
        const state = await heldRun(base, HELD_SECONDS[0], {
          lines: ['', 'x'],
          prepareWith: WITHOUT_JSPI,
        });
        check('with WebAssembly.Suspending hidden', state.suspending === 'undefined');
      }

      await checkKeeping(engine, base, heldRun, picture);

      // The report-only policy that the server sends reports a breach back to it.
      await engine.open(`${base}?second=${HELD_SECONDS[0]}`, prepare);
      await waitFor(engine, (s) => s.waiting);
      await engine.evaluate(ADD_CANARY);
      check(
        'HTTP: a refused image is reported to the server',
        await poll(() => served.reports.some((report) => report.includes(CANARY))),
      );
    }
  }

  // A phone's width: the run with the most draws wraps instead of scrolling sideways. A WebKit
  // window can't be made as narrow as a phone, so it shows its narrowest.
  await engine.setViewport(360, 740);
  await engine.open(`${served.url}?second=${HELD_SECONDS[3]}`, prepare);
  let state = await waitFor(engine, (s) => s.waiting);
  const width = `second ${HELD_SECONDS[3]} at phone size (${state.width} pixels)`;
  check(`${width}: no sideways scrolling while running`, !state.sideways);
  await engine.typeLine('x');
  state = await waitFor(engine, (s) => s.ended);
  check(`${width}: no sideways scrolling once ended`, !state.sideways);

  // axe-core's checks, light and dark, with screenshots. An engine that can't be told to prefer
  // the dark scheme is started again dark.
  await checkLooks(engine, served, prepare, 'light');
  if (engine.can.schemeSwitch) {
    await engine.preferDark();
    await checkLooks(engine, served, prepare, 'dark');
    await engine.preferDark(false);
  } else {
    const { engine: dark } = await startEngine(engine.name, { dark: true });
    try {
      await checkLooks(dark, served, engine.can.prepare ? WATCH_POLICY : undefined, 'dark');
    } finally {
      await dark.close().catch(() => {});
    }
  }
  await engine.setViewport(1000, 900);
}

await main();
