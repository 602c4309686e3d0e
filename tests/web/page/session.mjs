// What the groups of the page's browser tests share: the session, a plain object that the entry
// (page_test.mjs) fills in: the engine started for them all, the page's server, the whole run of
// a second; and the runs, lists, schemes and pictures that the groups make of the page with it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { difference, secondOfReplay } from '../checks.mjs';
import { pause, poll, startEngine } from '../engines.mjs';
import {
  COARSE,
  LISTED,
  SHOWN_SECONDS,
  SNAPSHOT,
  WATCH_POLICY,
  keepList,
  listDrawn,
  together,
} from './probes.mjs';

// 2026-12-21 12:00:00; the first second past 2^31 (2038-01-19); musl's seed with the most topic
// draws; and the last second of a signed 64-bit time, whose nanoseconds are past the range of
// WASI's clock. Node's tests of the page's modules run the other held seconds.
export const TODAY = '1797854400';
export const PAST_31_BITS = '2147483648';
export const MOST_DRAWS = '4240408716';
export const LAST_SECOND = '9223372036854775807';
// 2026-12-21 12:00:04, whose hero comes from the town with the one accented letter.
export const E_ACUTE_SECOND = '1797854404';
// 2026-12-21 12:00:48, whose first line is the longest of that day's first ten minutes (89
// letters).
const LONG_FIRST_LINE_SECOND = '1797854448';
// What the page says once the program has ended well.
export const ENDED_TEXT = 'You can make a new character, or keep this one.';

export const now = () => Math.floor(Date.now() / 1000);

// A group of the page's tests: it fails at once where the page can't run at all, and starts at
// the desktop size that an earlier group may have changed. options are node:test's.
export function pageTest(session, name, body, options = {}) {
  return test(name, options, async (context) => {
    if (session.cannotRun !== undefined) {
      assert.fail(`the page can't run: ${session.cannotRun}`);
    }
    await session.engine.setViewport(1000, 900);
    await body(context);
  });
}

// The page's first run, over HTTP. Where it never reaches the program's prompt, the page can't
// run, and every group after it fails at once with what the page said.
export async function firstRun(session) {
  const { engine, runOf } = session;
  await engine.open(`${session.served.url}?second=${TODAY}`, session.prepare);
  const expected = runOf(TODAY);
  const state = await waitFor(engine, (s) => s.ended || (s.waiting && s.output === expected));
  const said = state.endedText || state.note || 'nothing';
  if (!state.output.endsWith(session.prompt)) {
    session.cannotRun = said;
  }
  expectText(state.output, expected, `the whole run, where the page says ${JSON.stringify(said)}`);
}

// The page's state once it satisfies a condition, or the last state seen (poll).
export const waitFor = (engine, condition) => poll(() => engine.evaluate(SNAPSHOT), condition);

export function expectText(shown, expected, what) {
  assert.equal(shown, expected, `${what}: ${difference(shown, expected)}`);
}

// What Copy, Share and the printed sheet keep of a second: the character that the program prints
// between its introduction and its closing lines, which blank lines set apart, and its link.
export const characterOf = (session, second) => session.runOf(second).split('\n\n')[2];
export const keptTextOf = (session, second) =>
  `${characterOf(session, second)}\n${new URL(`?second=${second}`, session.served.url).href}`;
export const firstLineOf = (session, second) => characterOf(session, second).split('\n')[0];

export const picture = (session, name, options, on = session.engine) =>
  on.screenshot(`${session.screenshots}/${on.name}-${name}.png`, options);

// The list's entries once they meet the condition, or the last drawn at the poll's limit.
export const listOf = (session, condition) =>
  poll(
    () => session.engine.evaluate(LISTED),
    (entries) => entries !== null && condition(entries),
  ).then((entries) => entries ?? []);

// One run at a held second from the link, ended by typed lines; returns the ended state. Blank
// lines before the last are echoed while the program keeps waiting.
export async function heldRun(session, base, second, options = {}) {
  const { lines = ['x'], prepare = session.prepare } = options;
  const { engine } = session;
  await engine.open(`${base}?second=${second}`, prepare);
  const expected = session.runOf(second);
  let state = await waitFor(engine, (s) => s.waiting && s.output === expected);
  const what = `second ${second}`;
  const why = `the note ${JSON.stringify(state.note)}, the ending ${JSON.stringify(state.endedText)}`;
  expectText(state.output, expected, `${what}: the whole run (${why})`);
  assert.ok(state.waiting, `${what}: the field has the focus (${state.focused})`);
  assert.equal(state.note, `The character of second ${second}, from its link.`, what);
  let echoed = '';
  for (const line of lines.slice(0, -1)) {
    await engine.typeLine(line);
    echoed += `${line}\n`;
  }
  if (lines.length > 1) {
    await waitFor(engine, (s) => s.output === expected + echoed);
    await pause(300);
    state = await engine.evaluate(SNAPSHOT);
    expectText(state.output, expected + echoed, `${what}: blank lines are echoed`);
    assert.ok(!state.ended && state.waiting, `${what}: after blank lines, the program waits`);
  }
  await engine.typeLine(lines.at(-1));
  echoed += `${lines.at(-1)}\n`;
  state = await waitFor(engine, (s) => s.ended);
  assert.equal(state.endedText, ENDED_TEXT, `${what}: a character ends the run, and well`);
  assert.equal(state.focused, 'again', `${what}: New character has the focus, for the keyboard`);
  expectText(state.output, expected + echoed, `${what}: the typed lines are echoed`);
  assert.equal(secondOfReplay(state.replay), second, `${what}: the replay link holds it`);
  return state;
}

// A run on the live clock, from the state at its prompt: it gives the character of a second of
// its run, or of the first after it that this device had not shown, which the replay link names.
export async function liveRun(session, what, before) {
  const { engine } = session;
  await waitFor(engine, (s) => s.waiting && s.output.endsWith(session.prompt));
  await engine.typeLine('x');
  const state = await waitFor(engine, (s) => s.ended);
  const after = now();
  const second = secondOfReplay(state.replay);
  assert.equal(state.endedText, ENDED_TEXT, `${what}: it ends well`);
  const past = Math.max(0, Number(second) - after);
  const shown = past > 0 ? await engine.evaluateAsync(SHOWN_SECONDS) : [];
  const passed = Array.from({ length: past }, (unused, at) => String(after + at));
  assert.ok(
    second !== null && Number(second) >= before && passed.every((s) => shown.includes(s)),
    `${what}: the replay link names a second of the run, or the next unused: ${second} outside ` +
      `${before}..${after}, where this device had shown ${shown.join(' ')}`,
  );
  expectText(state.output, `${session.runOf(second)}x\n`, `${what}: the live second's character`);
  return state;
}

// The page's state once New character has made another character and it waits.
export async function newCharacter(session, on = session.engine) {
  const before = (await on.evaluate(SNAPSHOT)).replay;
  await on.click('#again');
  return waitFor(on, (s) => s.replay !== before && s.output.endsWith(session.prompt));
}

// The list of characters made here, put in the page's storage as the page keeps it: one long
// first line, from a link, and one starred.
const KEPT_LIST = {
  version: 1,
  entries: [
    {
      second: LONG_FIRST_LINE_SECOND,
      made: Number(LONG_FIRST_LINE_SECOND) * 1000,
      starred: false,
      fromLink: true,
    },
    { second: E_ACUTE_SECOND, made: Number(E_ACUTE_SECOND) * 1000, starred: true },
    { second: TODAY, made: Number(TODAY) * 1000, starred: false },
  ],
};
// Opens the page with that list, and the page's own second at its front, once it is drawn and
// the program waits. An engine that can prepare the page puts the list in before the page reads
// it; another opens the page twice.
export async function openWithList(session, looked, second) {
  const url = `${session.served.url}?second=${second}`;
  if (looked.can.prepare) {
    await looked.open(url, together(WATCH_POLICY, keepList(KEPT_LIST)));
  } else {
    await looked.open(url);
    await waitFor(looked, (s) => s.waiting);
    await looked.evaluate(keepList(KEPT_LIST));
    await looked.open(url);
  }
  const listed = new Set([second, ...KEPT_LIST.entries.map((entry) => entry.second)]);
  await poll(() => looked.evaluate(listDrawn(listed.size)));
  // On a touch screen, nothing focuses the field.
  const touch = await looked.evaluate(COARSE);
  return waitFor(looked, (s) => (touch ? s.output.endsWith(session.prompt) : s.waiting));
}

// The session's engine closed and started again on its profile, with the options given.
export async function restart(session, options = {}) {
  await session.engine.close();
  ({ engine: session.engine } = await startEngine(session.name, {
    profile: session.profile,
    ...options,
  }));
}

// Runs body with an engine in the colour scheme: the session's, switched to it where it can
// switch, or else one started dark, which the session keeps for the next dark group.
export async function inScheme(session, scheme, body) {
  const { engine } = session;
  if (scheme === 'light') {
    return body(engine);
  }
  if (engine.can.schemeSwitch) {
    await engine.preferDark(true);
    try {
      return await body(engine);
    } finally {
      await engine.preferDark(false);
    }
  }
  session.dark ??= (await startEngine(session.name, { dark: true })).engine;
  return body(session.dark);
}

// The page's accessibility tree, as Chromium hands it to a screen reader, every node of it.
export const accessibilityTree = (engine) =>
  engine.puppeteerPage().accessibility.snapshot({ interestingOnly: false });
export const nodesOf = (node) => [node, ...(node.children ?? []).flatMap(nodesOf)];
// A text with each run of spaces and line breaks as one space, as a reading says it.
export const spoken = (text) => text.replace(/\s+/g, ' ').trim();
// What a reading of the page straight through says, in the order of the tree.
export const readingOf = (tree) =>
  spoken(
    nodesOf(tree)
      .filter((node) => node.role === 'StaticText')
      .map((node) => node.name)
      .join(' '),
  );
export const timesIn = (text, part) => text.split(part).length - 1;
