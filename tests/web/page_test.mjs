// The page in a real browser, from file:// and over HTTP: at held seconds it shows exactly the
// whole run that musl's generator gives for that second, decoded as Windows-1252; it keeps
// waiting on blank lines and ends on a character, as the console does; Run again gives the live
// clock's character and the replay link gives it back; a bad second in the link gives a note and
// a live run, and Run again after a long line waits for a new one; hiding JSPI changes nothing; it
// asks for nothing beyond itself and breaks none of its own Content-Security-Policy, nor does the
// site's copy of it from a file; Copy, Share and the printed page keep a character; on a touch
// screen nothing focuses the field, which a mouse's page does, or scrolls the character away; a
// screen reader hears each character and each end once, and each control every time; the list
// outlives a restart of the browser on the same profile, where the engine keeps one; a phone-sized
// window, down to 320 pixels, doesn't scroll sideways, and keeps the field on the prompt line, the
// list's entries short and the character's first line in view as the keyboard comes up; the
// field's edge stands out; axe-core finds nothing, light or dark, with the list holding entries.
// Screenshots of each engine, desktop and phone sized, running and ended, light and dark, with
// the keyboard up, of the list, and printed where the engine can print, go to SCREENSHOTS. A host
// that never answers fails a navigation at its limit. Each part is a node:test group that fails
// alone, in one engine started for them all and closed with the server however they end; a part
// that the engine can't run is skipped with a note.
// Usage: node page_test.mjs ENGINE PAGE SCREENSHOTS REPLAY_PROFILE RUNNER...
//   ENGINE names an engine of engines.mjs; RUNNER runs the replay tool, a module of the same
//   build. The browsers are found on PATH, or at QUILLMOOR_CHROMIUM, QUILLMOOR_FIREFOX,
//   QUILLMOOR_WEBKIT_DRIVER and QUILLMOOR_MINIBROWSER.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { createServer as createNetServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, beforeEach, describe } from 'node:test';
import { pathToFileURL } from 'node:url';
import {
  check,
  checkText,
  difference,
  group,
  LISTED,
  replayOf,
  runChecks,
  secondOfReplay,
  skip,
  skipUnlessStartable,
  SNAPSHOT,
  waitFor,
} from './checks.mjs';
import {
  capabilitiesOf,
  ENGINES,
  NAVIGATION_LIMIT_MS,
  pause,
  poll,
  startEngine,
} from './engines.mjs';

const [engineName, pagePath, screenshots, replayProfile, ...runner] = process.argv.slice(2);
await skipUnlessStartable(engineName);
// What the engine can do, known before it starts, for the groups that it can't run.
const can = capabilitiesOf(ENGINES[engineName]);
const runOf = replayOf(replayProfile, runner);

// Held seconds: 2026-12-21 12:00:00, the first second past 2^31 (2038-01-19), the first past 2^32
// (2106-02-07, seed 0), musl's seed with the most topic draws, and the epoch; then the last
// second of a signed 64-bit time, whose nanoseconds are past the range of WASI's clock.
const HELD_SECONDS = ['1797854400', '2147483648', '4294967296', '4240408716', '0'];
const LAST_SECOND = '9223372036854775807';
// What the page says once the program has ended well.
const ENDED_TEXT = 'You can make a new character, or keep this one.';
// An image that the page's policy refuses, put in by the test to show that a breach is seen.
const CANARY = 'policy-canary.png';
// 2026-12-21 12:00:04, whose hero comes from the town with the one accented letter.
const E_ACUTE_SECOND = '1797854404';
// 2026-12-21 12:00:48, whose first line is the longest of that day's first ten minutes (89
// letters).
const LONG_FIRST_LINE_SECOND = '1797854448';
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
let axePath;
try {
  axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
} catch (failure) {
  skip(`${failure.message} (npm ci)`);
}
const AXE_SOURCE = readFileSync(axePath, 'utf8');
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

// Run in the page by the test: keeps each live region's text as it stands after each change to
// it, the way a screen reader is told of changes once the script that made them has run.
const RECORD_LIVE_REGIONS = `() => {
  const regions = document.querySelectorAll('[aria-live], [role=status], [role=alert], [role=log]');
  window.quillmoorLive = [...regions].map((region) => [region.id, region.textContent]);
  for (const region of regions) {
    new MutationObserver(() => window.quillmoorLive.push([region.id, region.textContent])).observe(
      region, { childList: true, characterData: true, subtree: true });
  }
}`;
// What a screen reader has said of each live region since then, by its id: each text that is not
// empty and differs from the region's text before it.
const SAID = `() => {
  const said = {};
  const last = {};
  for (const [region, text] of window.quillmoorLive) {
    if (region in last && text !== last[region] && text !== '') {
      (said[region] ??= []).push(text);
    }
    last[region] = text;
  }
  return said;
}`;

// Where the first line of a second's character is shown, and whether it is whole in view: below
// the window's top and above the bar at the foot of the screen.
const firstLineInView = (second) => `() => {
  const line = ${JSON.stringify(firstLineOf(second).trimEnd())};
  const output = document.getElementById('output');
  const start = output.textContent.indexOf(line);
  // The box of one letter, in the text nodes that the program's writes are shown in.
  const letter = (at) => {
    for (const node of output.childNodes) {
      if (at < node.length) {
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + 1);
        return range.getBoundingClientRect();
      }
      at -= node.length;
    }
  };
  if (start < 0) {
    return { start };
  }
  const top = letter(start).top;
  const bottom = letter(start + line.length - 1).bottom;
  const bar = document.getElementById('tools').getBoundingClientRect().top;
  return { top, bottom, bar, inView: top >= 0 && bottom <= bar };
}`;

// The engine, started once for the file on a profile of the test's own where it can take one,
// and the server of the page.
let engine;
let served;
const profile = can.profile ? mkdtempSync(join(tmpdir(), 'quillmoor-profile-')) : undefined;
const prepare = can.prepare ? WATCH_POLICY : undefined;
const prompt = runOf(HELD_SECONDS[0]).split('\n').pop();
// What Copy, Share and the printed sheet keep of a second: the character that the program prints
// between its introduction and its closing lines, which blank lines set apart, and its link.
const keptTextOf = (second) =>
  `${runOf(second).split('\n\n')[2]}\n${new URL(`?second=${second}`, served.url).href}`;
const firstLineOf = (second) => runOf(second).split('\n\n')[2].split('\n')[0];
const now = () => Math.floor(Date.now() / 1000);
const picture = (name, options) =>
  engine.screenshot(`${screenshots}/${engine.name}-${name}.png`, options);

// The list's entries once they meet the condition, or the last drawn at the poll's limit.
const listOf = (condition) =>
  poll(
    () => engine.evaluate(LISTED),
    (entries) => entries !== null && condition(entries),
  ).then((entries) => entries ?? []);

// One run at a held second from the link, ended by typed lines; returns the ended state.
async function heldRun(base, second, { lines = ['x'], prepareWith = prepare, pictures } = {}) {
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
    state.note === `The character of second ${second}, from its link.`,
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
}

// A run on the live clock, from the state at its prompt: it gives the character of a second of
// its run, which the replay link names.
async function liveRun(what, before) {
  const checkRun = runChecks();
  let state = await waitFor(engine, (s) => s.waiting && s.output.endsWith(prompt));
  await engine.typeLine('x');
  state = await waitFor(engine, (s) => s.ended);
  const after = now();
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
}

// The field's focus, and on a touch screen where the first line of the character is, as the page
// opens, after New character, once the run has ended and after New character again; a mouse's
// page focuses the field, a touch screen's never.
async function followTheFocus(on, touch) {
  const pointer = touch ? 'a touch screen' : 'a mouse';
  await on.setViewport(...(touch ? [360, 740] : [1000, 900]));
  // The page's state once it has done what it waits a frame to do, such as focusing.
  const settled = async () => {
    await on.evaluateAsync(`() => new Promise((done) =>
      requestAnimationFrame(() => requestAnimationFrame(() => done(true))))`);
    return on.evaluate(SNAPSHOT);
  };
  const expect = async (moment, state) => {
    check(
      `${pointer}, ${moment}: the field ${touch ? "hasn't" : 'has'} the focus`,
      (state.focused === 'typed') === !touch,
      state.focused,
    );
    if (touch) {
      const line = await on.evaluate(firstLineInView(secondOfReplay(state.replay)));
      check(`${pointer}, ${moment}: the first line in view`, line.inView, JSON.stringify(line));
    }
  };
  const newCharacter = async () => {
    const before = (await on.evaluate(SNAPSHOT)).replay;
    await on.click('#again');
    await waitFor(on, (s) => s.replay !== before && s.output.endsWith(prompt));
    return settled();
  };
  await on.open(`${served.url}?second=${HELD_SECONDS[3]}`);
  await waitFor(on, (s) => s.output === runOf(HELD_SECONDS[3]));
  const coarse = await on.evaluate(`() => matchMedia('(pointer: coarse)').matches`);
  check(`${pointer}: the page sees a ${touch ? 'coarse' : 'fine'} pointer`, coarse === touch);
  await expect('the page open', await settled());
  await expect('New character', await newCharacter());
  await on.typeLine('x');
  await waitFor(on, (s) => s.ended);
  const ended = await settled();
  check(`${pointer}, the end: New character has the focus`, ended.focused === 'again');
  await expect('New character after the end', await newCharacter());
}

// Where the heading and a line of the output are on the screen, and how far down the screen is
// clear: to the bar at its foot.
const placesOf = (line) => `() => {
  const output = document.getElementById('output');
  const start = output.textContent.indexOf(${JSON.stringify(line)});
  const end = start + ${line.length};
  const range = document.createRange();
  let passed = 0;
  for (const node of output.childNodes) {
    const length = node.textContent.length;
    if (start >= passed && start < passed + length) {
      range.setStart(node, start - passed);
    }
    if (end > passed && end <= passed + length) {
      range.setEnd(node, end - passed);
    }
    passed += length;
  }
  const box = (element) => {
    const { top, bottom } = element.getBoundingClientRect();
    return { top: Math.round(top), bottom: Math.round(bottom) };
  };
  return {
    heading: box(document.querySelector('h1')),
    line: start < 0 ? null : box(range),
    clear: Math.floor(
      Math.min(innerHeight, document.getElementById('tools').getBoundingClientRect().top),
    ),
    scrolled: Math.round(scrollY),
  };
}`;
// The list of characters made here, put in the page's storage as the page keeps it: one long
// first line, one starred.
const KEPT_LIST = JSON.stringify({
  version: 1,
  entries: [
    { second: LONG_FIRST_LINE_SECOND, made: Number(LONG_FIRST_LINE_SECOND) * 1000, starred: false },
    { second: E_ACUTE_SECOND, made: Number(E_ACUTE_SECOND) * 1000, starred: true },
    { second: HELD_SECONDS[0], made: Number(HELD_SECONDS[0]) * 1000, starred: false },
  ],
});
// Opens the page with that list, and the page's own second at its front, once it is drawn. An
// engine that can prepare the page puts the list in before the page reads it; another opens the
// page twice.
async function openWithList(looked, second) {
  const url = `${served.url}?second=${second}`;
  const keep = `() => localStorage.setItem('quillmoor.kept', ${JSON.stringify(KEPT_LIST)})`;
  if (looked.can.prepare) {
    await looked.open(url, `() => { (${WATCH_POLICY})(); (${keep})(); }`);
  } else {
    await looked.open(url);
    await waitFor(looked, (s) => s.waiting);
    await looked.evaluate(keep);
    await looked.open(url);
  }
  const listed = new Set([second, ...JSON.parse(KEPT_LIST).entries.map((entry) => entry.second)]);
  await poll(() =>
    looked.evaluate(`() =>
      document.getElementById('entries').getAttribute('aria-busy') === 'false' &&
      document.querySelectorAll('#entries li').length === ${listed.size}`),
  );
  return waitFor(looked, (s) => s.waiting);
}
// Each entry of the list: how tall it is, and how tall a line of the page's text is.
const ENTRIES = `() => [...document.querySelectorAll('#entries li')].map((item) => ({
  second: new URLSearchParams(item.querySelector('a').getAttribute('href')).get('second'),
  height: Math.round(item.getBoundingClientRect().height),
  line: parseFloat(getComputedStyle(document.querySelector('main')).lineHeight),
}))`;

// The WCAG contrast of each side of the field's border against what is behind the field, from
// the colours that the engine computes (0 for a side that shows no border).
const FIELD_EDGE = `() => {
  const canvas = document.createElement('canvas').getContext('2d');
  // The colour as [red, green, blue, alpha], 0 to 1, however the engine writes it.
  const channels = (colour) => {
    canvas.fillStyle = '#000';
    canvas.fillStyle = colour;
    canvas.clearRect(0, 0, 1, 1);
    canvas.fillRect(0, 0, 1, 1);
    return [...canvas.getImageData(0, 0, 1, 1).data].map((channel) => channel / 255);
  };
  const over = (colour, below) => below.map((channel, at) =>
    colour[at] * colour[3] + channel * (1 - colour[3]));
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const field = document.getElementById('typed');
  const layers = [];
  for (let element = field.parentElement; element !== null; element = element.parentElement) {
    layers.push(channels(getComputedStyle(element).backgroundColor));
  }
  const behind = layers.reduceRight((below, layer) => over(layer, below), [1, 1, 1]);
  const style = getComputedStyle(field);
  return ['top', 'right', 'bottom', 'left'].map((side) => {
    const width = parseFloat(style.getPropertyValue('border-' + side + '-width'));
    const shown = !['none', 'hidden'].includes(style.getPropertyValue('border-' + side + '-style'));
    if (!(width >= 1 && shown)) {
      return 0;
    }
    const edge = over(channels(style.getPropertyValue('border-' + side + '-color')), behind);
    const [light, dark] = [luminance(edge), luminance(behind)].sort((a, b) => b - a);
    return Math.round(((light + 0.05) / (dark + 0.05)) * 100) / 100;
  });
}`;

// How far the field and its button overlap the line box of the prompt's last letter, up and
// down: above or below it, an overlap is 0 or less.
const PROMPT_LINE = `() => {
  const text = document.getElementById('output').lastChild;
  const range = document.createRange();
  range.setStart(text, text.length - 1);
  range.setEnd(text, text.length);
  const letter = [...range.getClientRects()].at(-1);
  return ['#typed', '#line button'].map((selector) => {
    const box = document.querySelector(selector).getBoundingClientRect();
    return Math.round(Math.min(box.bottom, letter.bottom) - Math.max(box.top, letter.top));
  });
}`;
const inView = (box, places) => box !== null && box.top >= 0 && box.bottom <= places.clear;

// axe-core's checks of WCAG 2.2 A and AA and of its best practices, while the program waits and
// once it has ended, with the list of characters made here holding entries, one starred, at
// desktop and phone sizes, in one colour scheme; with a screenshot of each.
// On a phone, the heading and the character's first line are in view as the page opens, and the
// first line stays in view as the keyboard comes up.
async function checkLooks(looked, scheme) {
  for (const [size, viewport] of [
    ['desktop', [1000, 900]],
    ['phone', [360, 640]],
  ]) {
    await looked.setViewport(...viewport);
    const look = `${size}${scheme === 'dark' ? '-dark' : ''}`;
    const shot = (name, options) =>
      looked.screenshot(`${screenshots}/${looked.name}-${name}.png`, options);
    await openWithList(looked, E_ACUTE_SECOND);
    const dark = await looked.evaluate(`() => matchMedia('(prefers-color-scheme: dark)').matches`);
    check(`${look}: the page is in the ${scheme} scheme`, dark === (scheme === 'dark'));
    await checkAccessible(looked, `${look}, running`);
    const small = await looked.evaluate(`() =>
      [...document.querySelectorAll('button, input, a[href]')]
        .filter((control) => control.getClientRects().length > 0)
        .map((control) => [control.id || control.textContent, control.getBoundingClientRect()])
        .filter(([, box]) => box.width < 44 || box.height < 44)
        .map(([name, box]) => name + ' ' + Math.round(box.width) + 'x' + Math.round(box.height))`);
    check(`${look}: every control is at least 44 by 44`, small.length === 0, small.join(', '));
    const edges = await looked.evaluate(FIELD_EDGE);
    check(
      `${look}: the field's edge has a contrast of 3:1 at least against the page`,
      edges.every((ratio) => ratio >= 3),
      `top, right, bottom, left: ${edges.join(', ')}`,
    );
    if (size === 'phone') {
      const opening = await looked.evaluate(placesOf(firstLineOf(E_ACUTE_SECOND)));
      check(
        `${look}: the heading and the character's first line are in view as the page opens`,
        inView(opening.heading, opening) && inView(opening.line, opening),
        JSON.stringify(opening),
      );
      // A phone's keyboard, up over the focused field, leaves this much of the screen.
      for (const height of [440, 336, 280]) {
        await looked.setViewport(360, height);
        const places = await poll(
          () => looked.evaluate(placesOf(firstLineOf(E_ACUTE_SECOND))),
          (seen) => inView(seen.line, seen),
        );
        check(
          `${look}, the keyboard up (360 by ${height}): the character's first line is in view`,
          inView(places.line, places),
          JSON.stringify(places),
        );
      }
      await shot(`${look}-keyboard`, { viewport: true });
      await looked.setViewport(...viewport);
      await looked.evaluate(`() => scrollTo(0, 0)`);
    }
    await shot(`${look}-running`);
    await looked.typeLine('x');
    await waitFor(looked, (s) => s.ended);
    await checkAccessible(looked, `${look}, ended`);
    await shot(`${look}-ended`);
  }
}

const sitePage = join(dirname(pagePath), 'site', 'index.html');
const origins = [
  ['file://', pathToFileURL(resolve(pagePath)).href],
  ['HTTP', undefined],
];
const baseOf = (url) => url ?? served.url;

describe(`the page in ${engineName}`, () => {
  before(async () => {
    mkdirSync(screenshots, { recursive: true });
    served = await servePage(readFileSync(pagePath, 'utf8'));
    ({ engine } = await startEngine(engineName, { profile }));
    console.log(`${engineName}: ${engine.version}`);
  });
  after(async () => {
    await engine?.close().catch(() => {});
    served?.server.closeAllConnections();
    served?.server.close();
    if (profile !== undefined) {
      rmSync(profile, { recursive: true, force: true });
    }
  });
  beforeEach(() => engine.setViewport(1000, 900));

  // The site's copy of the page opened from a file runs as the page does, and joins no site: no
  // manifest, no touch icon, no worker, no error in its console and no breach of its policy.
  group(
    "the site's page from file://",
    async () => {
      await engine.open(
        `${pathToFileURL(resolve(sitePage)).href}?second=${E_ACUTE_SECOND}`,
        prepare,
      );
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
      } else {
        console.log(`skip the console's errors: ${engine.name} can't capture them`);
      }
      if (engine.can.prepare) {
        check(
          'file://: no breach of the policy',
          state.violations.length === 0,
          state.violations.join(),
        );
      }
    },
    { skip: !existsSync(sitePage) && 'the build makes no site' },
  );

  for (const [originName, url] of origins) {
    group(`${originName}: blank lines keep it waiting, a character ends it`, async () => {
      const base = baseOf(url);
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
          `skip file://: no breach check, as ${engine.name} runs nothing before the page's own ` +
            'scripts and a file has no report-only policy',
        );
      }
    });

    group(`${originName}: held seconds`, async () => {
      for (const second of HELD_SECONDS) {
        await heldRun(baseOf(url), second);
      }
    });

    group(`${originName}: Run again, and its replay link`, async () => {
      const base = baseOf(url);
      await heldRun(base, HELD_SECONDS[0]);
      const before = now();
      await engine.click('#again');
      const again = await liveRun(`${originName}, Run again`, before);
      check(`${originName}, Run again: no note of the held second`, again.note === '', again.note);
      const live = secondOfReplay(again.replay);
      if (live !== null) {
        await heldRun(base, live);
      }
    });
  }

  group('the last second of 64-bit time', () => heldRun(served.url, LAST_SECOND));

  group('bad queries give a note and the live clock', async () => {
    for (const [query, fault] of BAD_QUERIES) {
      const before = now();
      await engine.open(`${served.url}?${query}`, prepare);
      const state = await liveRun(`?${query}`, before);
      check(
        `?${query}: a note that the second is ${fault}, and a new character`,
        state.note.includes(fault) && state.note.includes('new character'),
        state.note,
      );
    }
  });

  group('a pasted block', async () => {
    await engine.open(`${served.url}?second=${HELD_SECONDS[0]}`, prepare);
    await waitFor(engine, (s) => s.waiting);
    await engine.paste('\n  \nab\ncd');
    const pasted = await waitFor(engine, (s) => s.ended);
    checkText(
      'a pasted block ends the run at its first non-blank character',
      pasted.output,
      `${runOf(HELD_SECONDS[0])}\n  \nab\n`,
    );
    check('what follows its last line break stays in the field', pasted.field === 'cd');
  });

  // A line longer than the program's input buffer ends the run on its first letter and leaves
  // the rest unread, which the next run must not take.
  group('a long line, then Run again', async () => {
    await engine.open(`${served.url}?second=${HELD_SECONDS[0]}`, prepare);
    await waitFor(engine, (s) => s.waiting);
    await engine.typeLine(`o${'a'.repeat(99)}`);
    await waitFor(engine, (s) => s.ended);
    const before = now();
    await engine.click('#again');
    await pause(500);
    const waiting = await engine.evaluate(SNAPSHOT);
    check(
      'after a long line, Run again waits for a new line',
      !waiting.ended && waiting.waiting && waiting.output.endsWith(prompt),
      `ended: ${waiting.ended}, ${waiting.endedText}`,
    );
    await liveRun('Run again after a long line', before);
  });

  // JSPI, where the engine ships it, is hidden for one run: the page must not need it.
  group('JSPI hidden', async () => {
    await engine.open(`${served.url}?second=${HELD_SECONDS[0]}`, prepare);
    const hasJspi = (await engine.evaluate(SNAPSHOT)).suspending === 'function';
    check(
      `${engine.name} ${hasJspi ? 'ships' : 'lacks'} JSPI, as the engines' registry says`,
      hasJspi === engine.jspi,
    );
    if (!hasJspi) {
      console.log(`${engine.name} has no JSPI: every run ran without it`);
    } else if (
      check(`${engine.name} has JSPI and can hide it before the page runs`, engine.can.prepare)
    ) {
      const state = await heldRun(served.url, HELD_SECONDS[0], {
        lines: ['', 'x'],
        prepareWith: WITHOUT_JSPI,
      });
      check('with WebAssembly.Suspending hidden', state.suspending === 'undefined');
    }
  });

  // Copy puts the character alone on the clipboard, with its link on a last line, or shows it
  // selected where the clipboard is refused.
  group('Copy', async () => {
    if (engine.can.clipboard) {
      await engine.grantClipboard(new URL(served.url).origin);
    }
    let state = await heldRun(served.url, E_ACUTE_SECOND);
    const expected = keptTextOf(E_ACUTE_SECOND);
    await engine.click('#copy');
    state = await waitFor(engine, (s) => s.said !== '');
    if (!engine.can.clipboard) {
      console.log(`skip reading the clipboard back: ${engine.name} can't grant it`);
    } else if (check('Copy says it copied', state.said === 'Copied.', state.said)) {
      const copied = await engine.evaluateAsync(
        `() => navigator.clipboard.readText().catch((failure) => ({ unread: String(failure) }))`,
      );
      checkText(
        'Copy puts the character and its link on the clipboard, the \u00e9 too, with no echo',
        typeof copied === 'string' ? copied : copied.unread,
        expected,
      );
    }
    if (state.said !== 'Copied.') {
      checkText(
        'where Copy is refused, the character is selected',
        await engine.evaluate(SELECTION),
        expected,
      );
    }
    if (!engine.can.prepare) {
      console.log(`skip a refused clipboard: ${engine.name} can't prepare the page`);
      return;
    }
    await heldRun(served.url, E_ACUTE_SECOND, { prepareWith: REFUSE_CLIPBOARD });
    await engine.click('#copy');
    state = await waitFor(engine, (s) => s.said !== '');
    check('a refused clipboard: the page says so', /selected/.test(state.said), state.said);
    checkText(
      'a refused clipboard: the character is selected',
      await engine.evaluate(SELECTION),
      expected,
    );
  });

  // Share, where the browser can share, sends the character and its link.
  group('Share', async () => {
    let state = await heldRun(served.url, E_ACUTE_SECOND);
    const canShare = await engine.evaluate(`() => typeof navigator.share === 'function'`);
    check(
      `Share is offered only where the browser can share (${canShare})`,
      state.canShare === canShare,
    );
    if (!engine.can.prepare) {
      console.log(`skip a browser that can share: ${engine.name} can't prepare the page`);
      return;
    }
    state = await heldRun(served.url, E_ACUTE_SECOND, { prepareWith: SHARE_AS_A_PHONE });
    check('where the browser can share, Share is offered', state.canShare);
    await engine.click('#share');
    const shared = await engine.evaluate(`() => window.quillmoorShared ?? {}`);
    check(
      'Share sends the character and its link',
      `${shared.text}\n${shared.url}` === keptTextOf(E_ACUTE_SECOND),
      JSON.stringify(shared),
    );
  });

  // Printed, the page is a sheet of the character alone, black on white, named by its second.
  group(
    'the printed page',
    async () => {
      const state = await heldRun(served.url, E_ACUTE_SECOND);
      check(
        'the title names the second, so that saved sheets differ',
        state.title.includes(E_ACUTE_SECOND),
        state.title,
      );
      await engine.showPrinted(true);
      try {
        const printed = await engine.evaluate(`() => {
          const shown = (selector) =>
            getComputedStyle(document.querySelector(selector)).display !== 'none';
          const body = getComputedStyle(document.body);
          return { alone: shown('#sheet') &&
              !['header', '#output', '#line', '#ended', '#note', '#tools'].some(shown),
            text: document.getElementById('sheet').textContent,
            colours: body.color + ' on ' + body.backgroundColor };
        }`);
        check('printed: the character alone', printed.alone);
        checkText('printed: the character and its link', printed.text, keptTextOf(E_ACUTE_SECOND));
        check(
          'printed: black on white',
          printed.colours === 'rgb(0, 0, 0) on rgb(255, 255, 255)',
          printed.colours,
        );
        await picture('printed');
      } finally {
        await engine.showPrinted(false);
      }
    },
    { skip: !can.print && `${engineName} can't show the printed page` },
  );

  // One tap on New character, while the program waits, ends the wait as the end of input does
  // and starts a new run, never in a second already shown, and the address names each.
  group('New character', async () => {
    await engine.open(`${served.url}?second=${HELD_SECONDS[0]}`, prepare);
    // The held second's own run, not the last page's, which WebKit may show a moment longer.
    let state = await waitFor(engine, (s) => s.waiting && s.output === runOf(HELD_SECONDS[0]));
    const shown = [HELD_SECONDS[0]];
    for (let tap = 0; tap < 10; ++tap) {
      const before = shown.length;
      await engine.click('#again');
      state = await waitFor(
        engine,
        (s) => s.output.endsWith(prompt) && !shown.includes(secondOfReplay(s.replay)),
      );
      const second = secondOfReplay(state.replay);
      check(
        `tap ${tap + 1}: a character of another second, ${second}, as the replay tool gives it`,
        !shown.slice(0, before).includes(second) && state.output === runOf(second),
        difference(state.output, runOf(second ?? '0')),
      );
      check(
        `tap ${tap + 1}: the address names it`,
        secondOfReplay(state.address) === second,
        state.address,
      );
      shown.push(second);
    }
    await engine.typeLine('x');
    state = await waitFor(engine, (s) => s.ended);
    check('a typed character still ends the run', state.endedText === ENDED_TEXT);
    await engine.reload();
    const again = await waitFor(engine, (s) => s.waiting && s.output === runOf(shown.at(-1)));
    checkText('a reload gives the character shown back', again.output, runOf(shown.at(-1)));
  });

  // The list keeps every character made here, newest first, by its second alone: each entry
  // shows its character's first line and opens its replay; a star keeps it, and the starred ones
  // are copied as one text; a reload keeps the list, and Clear empties it.
  group('the list of characters made here', async () => {
    await engine.open(`${served.url}?second=${HELD_SECONDS[0]}`, prepare);
    await waitFor(engine, (s) => s.waiting && s.output === runOf(HELD_SECONDS[0]));
    await listOf((entries) => entries.length > 0);
    await engine.click('#clear');
    let list = await listOf((entries) => entries.length === 0);
    check('Clear empties the list', list.length === 0, JSON.stringify(list));
    await engine.open(`${served.url}?second=${E_ACUTE_SECOND}`, prepare);
    await waitFor(engine, (s) => s.waiting && s.output === runOf(E_ACUTE_SECOND));
    for (let tap = 0; tap < 2; ++tap) {
      const before = await engine.evaluate(SNAPSHOT);
      await engine.click('#again');
      await waitFor(engine, (s) => s.replay !== before.replay && s.output.endsWith(prompt));
    }
    const seconds = [secondOfReplay((await engine.evaluate(SNAPSHOT)).replay)];
    list = await listOf((entries) => entries.length === 3);
    seconds.push(list[1]?.second, E_ACUTE_SECOND);
    check(
      'three characters, newest first, each shown by its first line',
      list.length === 3 &&
        list.every((entry, at) => entry.second === seconds[at]) &&
        list.every((entry) => entry.text === firstLineOf(entry.second)),
      JSON.stringify(list),
    );
    await engine.click('#entries li:nth-child(2) .star');
    list = await listOf((entries) => entries[1]?.starred);
    check('a star keeps an entry', list[1]?.starred && !list[0].starred && !list[2].starred);
    await picture('list');
    if (engine.can.clipboard) {
      await engine.grantClipboard(new URL(served.url).origin);
      await engine.click('#copy-starred');
      const copied = await poll(
        () => engine.evaluateAsync(`() => navigator.clipboard.readText().catch(() => '')`),
        (text) => text === keptTextOf(seconds[1]),
      );
      checkText(
        'Copy all starred puts the starred character on the clipboard',
        copied,
        keptTextOf(seconds[1]),
      );
    }
    // The page's policy lets it fetch nothing, its own file either, so the link is read as a link.
    const download = await engine.evaluate(`() => {
      const link = document.getElementById('download-starred');
      return [link.hidden, link.download, link.protocol,
        document.getElementById('starred-sheet').textContent];
    }`);
    check(
      'the starred characters download as a text file of their own',
      !download[0] &&
        download[1].endsWith('.txt') &&
        download[2] === 'blob:' &&
        download[3] === keptTextOf(seconds[1]),
      JSON.stringify(download),
    );
    await engine.reload();
    await waitFor(engine, (s) => s.output !== '');
    list = await listOf((entries) => entries.length === 3 && entries[0].second === seconds[0]);
    check(
      'a reload keeps the list and its star',
      list.length === 3 && list[1]?.starred && list[1]?.second === seconds[1],
      JSON.stringify(list),
    );
    await engine.click('#clear');
    list = await listOf((entries) => entries.length === 0);
    check('Clear empties the list, the starred too', list.length === 0, JSON.stringify(list));
  });

  // Print all starred gives a sheet of every starred character, each whole on its page.
  group(
    'the printed sheet of three starred characters',
    async () => {
      const STUB_PRINT = `() => {
        (${WATCH_POLICY})();
        window.print = () => {};
      }`;
      await engine.open(`${served.url}?second=${HELD_SECONDS[0]}`, STUB_PRINT);
      await waitFor(engine, (s) => s.waiting && s.output === runOf(HELD_SECONDS[0]));
      await engine.click('#clear');
      for (let tap = 0; tap < 3; ++tap) {
        const before = await engine.evaluate(SNAPSHOT);
        await engine.click('#again');
        await waitFor(engine, (s) => s.replay !== before.replay && s.output.endsWith(prompt));
      }
      const count = `() => document.querySelectorAll('#entries li').length`;
      const made = await poll(
        () => engine.evaluate(count),
        (n) => n === 3,
      );
      check('three characters made', made === 3, String(made));
      const drawn = `() => document.getElementById('entries').getAttribute('aria-busy') === 'false'`;
      for (let at = 1; at <= 3; ++at) {
        await poll(() => engine.evaluate(drawn));
        await engine.click(`#entries li:nth-child(${at}) .star`);
        const pressed = await poll(
          () =>
            engine.evaluate(
              `() => document.querySelectorAll('#entries [aria-pressed="true"]').length`,
            ),
          (n) => n === at,
        );
        check(`star ${at} pressed`, pressed === at, `${pressed} stars pressed`);
      }
      const seconds = await engine.evaluate(
        `() => [...document.querySelectorAll('#entries a')].map((link) =>
          new URLSearchParams(link.getAttribute('href')).get('second'))`,
      );
      await poll(
        () => engine.evaluate(`() => document.querySelectorAll('#starred-sheet pre').length`),
        (n) => n === 3,
      );
      await engine.click('#print-starred');
      await engine.showPrinted(true);
      try {
        const printed = await engine.evaluate(`() => {
          const shown = (element) => getComputedStyle(element).display !== 'none';
          const sheets = [...document.querySelectorAll('#starred-sheet pre')];
          return { texts: sheets.map((sheet) => sheet.textContent),
            whole: sheets.every((sheet) => getComputedStyle(sheet).breakInside === 'avoid' &&
              getComputedStyle(sheet).display === 'block'),
            alone: shown(document.getElementById('starred-sheet')) &&
              !['#sheet', '#entries', '#output', '#tools', 'header'].some((selector) =>
                shown(document.querySelector(selector))) };
        }`);
        check('printed: the starred characters alone', printed.alone);
        check('printed: no character cut across pages', printed.whole);
        checkText(
          'printed: each starred character and its link, newest first',
          printed.texts.join('\n\n'),
          seconds.map(keptTextOf).join('\n\n'),
        );
        await picture('printed-starred');
      } finally {
        await engine.showPrinted(false);
      }
      await engine.click('#clear');
    },
    { skip: !(can.print && can.prepare) && `${engineName} can't show the printed page` },
  );

  // Storage that the browser refuses, or that holds a list this page can't read, leaves the page
  // running, with a note of what isn't kept.
  group(
    'the list without its storage',
    async () => {
      for (const [what, storage] of [
        [
          'refused',
          `() => Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('no', 'SecurityError'); } })`,
        ],
        ['broken', `() => localStorage.setItem('quillmoor.kept', '{ not json')`],
        [
          'beyond 64-bit seconds',
          `() => localStorage.setItem('quillmoor.kept', JSON.stringify({ version: 1, entries: [{ second: '9223372036854775808', made: 0, starred: true }] }))`,
        ],
        ['of another version', `() => localStorage.setItem('quillmoor.kept', '{"version":2}')`],
      ]) {
        await engine.open(`${served.url}?second=${HELD_SECONDS[0]}`, storage);
        const state = await waitFor(
          engine,
          (s) => s.waiting && s.output === runOf(HELD_SECONDS[0]),
        );
        const note = await poll(
          () => engine.evaluate(`() => document.getElementById('list-note').textContent`),
          (text) => text !== '',
        );
        check(
          `storage ${what}: the page runs, and a note says what isn't kept`,
          state.waiting && note !== '',
          note,
        );
      }
      // Another version's list is never written over, so the test takes it away itself.
      await engine.open(`${served.url}?second=${HELD_SECONDS[0]}`, `() => localStorage.clear()`);
      await waitFor(engine, (s) => s.waiting);
    },
    { skip: !can.prepare && `${engineName} can't prepare the page's storage` },
  );

  // A mouse's page gives the field the focus, to type at once.
  group("the field's focus with a mouse", () => followTheFocus(engine, false));

  // A screen reader reads a live region's text each time it changes to another: each new
  // character once, as it is printed, and alone; each end of the program; and what each control
  // that keeps a character did, every time, the same control twice in a row too. The field's name
  // says what to type.
  group('what a screen reader hears', async () => {
    await engine.open(
      `${served.url}?second=${HELD_SECONDS[0]}`,
      can.prepare ? SHARE_AS_A_PHONE : undefined,
    );
    await waitFor(engine, (s) => s.waiting && s.output === runOf(HELD_SECONDS[0]));
    const name = await engine.evaluate(`() => {
      const field = document.getElementById('typed');
      const labels = [...field.labels].map((label) => label.textContent);
      return [field.getAttribute('aria-label') ?? '', ...labels].join(' ').trim();
    }`);
    check(
      `the field's name says what to type: "${name}"`,
      /^type\b/i.test(name) && /\b(letter|character)\b/i.test(name),
    );
    await engine.evaluate(RECORD_LIVE_REGIONS);
    // The test's own print, which lets the page go on at once.
    await engine.evaluate(`() => { window.print = () => {}; }`);
    const seconds = [];
    for (let run = 0; run < 2; ++run) {
      const before = (await engine.evaluate(SNAPSHOT)).replay;
      await engine.click('#again');
      const state = await waitFor(engine, (s) => s.replay !== before && s.output.endsWith(prompt));
      seconds.push(secondOfReplay(state.replay));
      await engine.typeLine('x');
      await waitFor(engine, (s) => s.ended);
    }
    const said = await poll(
      () => engine.evaluate(SAID),
      (heard) => heard['ended-text']?.length === 2,
    );
    const characters = seconds.map((second) => runOf(second).split('\n\n')[2]);
    check(
      'each new character is heard once, alone, as it is printed',
      JSON.stringify(said.heard) === JSON.stringify(characters),
      JSON.stringify(said.heard),
    );
    check(
      'each end of the program is heard',
      JSON.stringify(said['ended-text']) === JSON.stringify([ENDED_TEXT, ENDED_TEXT]),
      JSON.stringify(said['ended-text']),
    );
    const banner = runOf(seconds[0]).split('\n')[0];
    const repeated = Object.values(said)
      .flat()
      .filter((text) => text.includes(banner));
    check('no banner is heard again', repeated.length === 0, repeated.join('\n'));

    if (engine.can.clipboard) {
      await engine.grantClipboard(new URL(served.url).origin);
    }
    // Each control, tapped twice, is heard twice in its status.
    const tapTwice = async (control, status) => {
      for (let tap = 1; tap <= 2; ++tap) {
        const before = (await engine.evaluate(SAID))[status]?.length ?? 0;
        await engine.click(control);
        const heard = await poll(
          async () => (await engine.evaluate(SAID))[status] ?? [],
          (texts) => texts.length > before,
        );
        check(
          `${control}, tap ${tap}: heard`,
          heard.length === before + 1,
          heard.length > before ? `twice: ${heard.slice(before)}` : 'nothing',
        );
      }
    };
    for (const control of ['#copy', '#share', '#print']) {
      if (await engine.evaluate(`() => document.querySelector('${control}').hidden`)) {
        console.log(`skip ${control}: not offered in ${engineName}`);
        continue;
      }
      await tapTwice(control, 'said');
    }
    // A star is a toggle: it keeps the focus, so that a screen reader says it is pressed.
    await listOf((entries) => entries.length >= 3);
    await engine.click('#entries li:nth-child(1) .star');
    await listOf((entries) => entries[0]?.starred);
    const focused = await engine.evaluate(`() => {
      const focused = document.activeElement;
      return focused.matches('#entries li:nth-child(1) .star[aria-pressed="true"]');
    }`);
    check('a star keeps the focus, pressed', focused);
    for (const control of ['#copy-starred', '#print-starred', '#clear']) {
      await tapTwice(control, 'list-said');
    }
  });

  // The report-only policy that the server sends reports a breach back to it.
  group('a refused image is reported to the server', async () => {
    await engine.open(`${served.url}?second=${HELD_SECONDS[0]}`, prepare);
    await waitFor(engine, (s) => s.waiting);
    await engine.evaluate(ADD_CANARY);
    check(
      'HTTP: a refused image is reported to the server',
      await poll(() => served.reports.some((report) => report.includes(CANARY))),
    );
  });

  // Phones' widths, down to the 320 pixels of a desktop window at 400% zoom, where WCAG asks that
  // nothing scroll sideways: the run with the most draws and the list, a long entry too, wrap
  // instead, and each entry of the list takes at most two lines of text beside its controls. From
  // 390 pixels, the field and its button stay on the prompt line.
  group('phone size', async () => {
    const sizes = [
      [320, 640],
      [360, 640],
      [390, 844],
    ];
    // The window is resized under one run: a phone turned, or a window made narrower.
    const resize = async (width, height) => {
      await engine.setViewport(width, height);
      await poll(
        () => engine.evaluate(`() => innerWidth`),
        (shown) => shown === width,
      );
      const state = await engine.evaluate(SNAPSHOT);
      return [state, `second ${HELD_SECONDS[3]} at ${width} by ${height} (${state.width} pixels)`];
    };
    await engine.setViewport(...sizes[0]);
    await openWithList(engine, HELD_SECONDS[3]);
    for (const [width, height] of sizes) {
      const [state, size] = await resize(width, height);
      check(`${size}: no sideways scrolling while running, with the list`, !state.sideways);
      const entries = await engine.evaluate(ENTRIES);
      check(
        `${size}: each entry of the list is at most two lines of text and a control tall`,
        entries.length === 4 && entries.every((entry) => entry.height <= 2 * entry.line + 44 + 1),
        JSON.stringify(entries),
      );
      if (width === 360) {
        await engine.evaluate(`() => document.getElementById('list').scrollIntoView()`);
        await picture('phone-list', { viewport: true });
      }
      if (width >= 390) {
        const overlaps = await engine.evaluate(PROMPT_LINE);
        check(
          `${size}: the field and its button are on the prompt line`,
          overlaps.every((overlap) => overlap > 0),
          `overlaps up and down with the prompt's last line: ${overlaps.join(', ')}`,
        );
      }
    }
    await engine.typeLine('x');
    await waitFor(engine, (s) => s.ended);
    for (const [width, height] of sizes) {
      const [state, size] = await resize(width, height);
      check(`${size}: no sideways scrolling once ended`, state.ended && !state.sideways);
    }
  });

  group('axe-core and screenshots, light', () => checkLooks(engine, 'light'));

  // An engine that can't switch to the dark scheme is started again dark.
  group('axe-core and screenshots, dark', async () => {
    if (engine.can.schemeSwitch) {
      await engine.preferDark(true);
      try {
        await checkLooks(engine, 'dark');
      } finally {
        await engine.preferDark(false);
      }
      return;
    }
    const { engine: dark } = await startEngine(engine.name, { dark: true });
    try {
      await checkLooks(dark, 'dark');
    } finally {
      await dark.close().catch(() => {});
    }
  });

  // A host that never answers: the navigation fails at its limit instead of hanging the test.
  group('a host that never answers', async () => {
    const silent = createNetServer(() => {});
    await new Promise((listening) => silent.listen(0, '127.0.0.1', listening));
    const limit = 1000;
    await engine.setNavigationLimit(limit);
    const started = Date.now();
    try {
      const failure = await engine
        .open(`http://127.0.0.1:${silent.address().port}/`)
        .then(() => undefined, String);
      const waited = Date.now() - started;
      check(
        `the navigation fails within its limit (${waited} ms)`,
        failure !== undefined && waited < limit + 5000,
        failure,
      );
    } finally {
      await engine.setNavigationLimit(NAVIGATION_LIMIT_MS);
      silent.close();
    }
    await heldRun(served.url, HELD_SECONDS[0]);
  });

  // The list is kept in the browser's profile: closed and started again on it, the browser shows
  // the characters made before, newest first, with their star. It starts again on a touch screen
  // where it can, for the next group, since a start is the slowest step of Firefox's test.
  let startedOnTouch = false;
  group(
    'the list after the browser starts again',
    async () => {
      await engine.open(`${served.url}?second=${HELD_SECONDS[0]}`);
      await waitFor(engine, (s) => s.output === runOf(HELD_SECONDS[0]));
      await engine.click('#clear');
      await listOf((entries) => entries.length === 0);
      for (let tap = 0; tap < 2; ++tap) {
        const before = (await engine.evaluate(SNAPSHOT)).replay;
        await engine.click('#again');
        await waitFor(engine, (s) => s.replay !== before && s.output.endsWith(prompt));
      }
      await listOf((entries) => entries.length === 2);
      await engine.click('#entries li:nth-child(2) .star');
      const made = await listOf((entries) => entries[1]?.starred);
      await engine.close();
      ({ engine } = await startEngine(engineName, { profile, touch: can.touch }));
      startedOnTouch = can.touch;
      await engine.open(`${served.url}?second=${HELD_SECONDS[1]}`);
      const kept = await listOf((entries) => entries.length === 3);
      check(
        'started again, the list holds them, newest first, the star kept, after the new one',
        made.length === 2 &&
          made[1].starred &&
          kept[0]?.second === HELD_SECONDS[1] &&
          JSON.stringify(kept.slice(1)) === JSON.stringify(made),
        `${JSON.stringify(made)}\nthen ${JSON.stringify(kept)}`,
      );
      await engine.click('#clear');
    },
    { skip: !can.profile && `${engineName} can't start again on a kept profile` },
  );

  // On a touch screen the person taps the field to type: nothing focuses it, which would raise
  // the keyboard over the character, and the character's first line is in view, a new one's too
  // once the person has scrolled down to the field and ended a run.
  group(
    'the field on a touch screen',
    async () => {
      const on = startedOnTouch ? engine : (await startEngine(engineName, { touch: true })).engine;
      try {
        await followTheFocus(on, true);
      } finally {
        if (on !== engine) {
          await on.close().catch(() => {});
        }
      }
    },
    { skip: !can.touch && `${engineName} can't be started on a touch screen` },
  );

  group('the server got nothing but the page, and no report of a breach', () => {
    const outside = served.requests.filter((request) => !/^GET \/(\?second=[^ ]*)?$/.test(request));
    check('the server got no request but for the page', outside.length === 0, outside.join('\n'));
    const breaches = served.reports.filter((report) => !report.includes(CANARY));
    check('no report of a breach of the policy', breaches.length === 0, breaches.join('\n'));
  });
});
