// The site's page left open, as a person leaves a tab open while doing something else: opened at
// its address, a character finished with a letter, New character tapped a few times, then left
// alone for longer than the timers that might act on it (a browser ends an idle worker after
// 30 s, and Firefox any worker after 5 minutes). Then the page must be the same document, never
// loaded again, and still show the character that it showed, with the address naming it, and its
// list as it was. A person's Firefox also loads a top site's address from its history in a hidden
// browser of its own every 5 minutes, for a picture on its new tab page, which a host sees as a
// reload of an older second; a driven Firefox takes no such pictures, and
// screen_reader/reload_trial.mjs shows those.
// Usage: node left_open_test.mjs ENGINE SITE REPLAY_PROFILE RUNNER...
//   QUILLMOOR_LEFT_FOR_MS shortens the wait, to try the test on a fault planted in the page.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import {
  killHost,
  replayOf,
  secondOfReplay,
  startEngineOrSkip,
  startStaticHost,
} from './checks.mjs';
import { capabilitiesOf, ENGINES, freePort, pause } from './engines.mjs';
import { LISTED, SNAPSHOT } from './page/probes.mjs';
import { ENDED_TEXT, expectText, newCharacter, TODAY, waitFor } from './page/session.mjs';

const [engineName, site, replayProfile, ...runner] = process.argv.slice(2);
const runOf = replayOf(replayProfile, runner);
// Longer than the longest of those timers, with time for what it starts to end.
const LEFT_FOR_MS = Number(process.env.QUILLMOOR_LEFT_FOR_MS ?? 400000);
const NEW_CHARACTERS = 3;

// Counts the documents loaded in the tab, in the tab's own storage, which a reload keeps.
const COUNT_LOADS = `() => {
  const count = Number(sessionStorage.getItem('quillmoor-test.loads') ?? 0) + 1;
  sessionStorage.setItem('quillmoor-test.loads', String(count));
}`;
const MARK = `() => { window.quillmoorLeftOpen = 'still here'; }`;
// What would change if the page loaded again or went elsewhere, beside what it shows.
const DOCUMENT = `() => ({
  mark: window.quillmoorLeftOpen ?? null,
  started: performance.timeOrigin,
  how: performance.getEntriesByType('navigation')[0]?.type ?? '',
  loads: sessionStorage.getItem('quillmoor-test.loads'),
  history: history.length,
})`;

const can = capabilitiesOf(ENGINES[engineName]);
const engine = await startEngineOrSkip(engineName);
const port = await freePort();
const host = await startStaticHost(site, port);
after(async () => {
  await engine.close().catch(() => {});
  await killHost(host);
});

const seconds = (milliseconds) => `${(milliseconds / 1000).toFixed(1)} s`;

test(`the site's page in ${engineName}, left open for ${seconds(LEFT_FOR_MS)}`, async () => {
  const session = { prompt: runOf(TODAY).split('\n').pop() };
  await engine.open(`http://127.0.0.1:${port}/`, can.prepare ? COUNT_LOADS : undefined);
  let state = await waitFor(engine, (s) => s.waiting && s.output.endsWith(session.prompt));
  assert.ok(state.waiting, `the first character waits for a letter: ${JSON.stringify(state)}`);
  await engine.typeLine('x');
  state = await waitFor(engine, (s) => s.ended);
  assert.equal(state.endedText, ENDED_TEXT, 'the first character ends well');
  for (let made = 0; made < NEW_CHARACTERS; ++made) {
    state = await newCharacter(session, engine);
  }
  const second = secondOfReplay(state.replay);
  expectText(state.output, runOf(second), `the last new character, of second ${second}`);
  assert.equal(state.address, `?second=${second}`, 'the address names the character shown');
  const list = await engine.evaluate(LISTED);
  assert.equal(list?.length, NEW_CHARACTERS + 1, 'the list holds each character made');
  await engine.evaluate(MARK);
  const before = await engine.evaluate(DOCUMENT);
  const left = Date.now();

  await pause(LEFT_FOR_MS);

  const now = await engine.evaluate(DOCUMENT);
  const loadedAgain = `loaded again ${seconds(now.started - left)} after it was left, as ${now.how}`;
  assert.equal(now.mark, before.mark, `the page is the same document, never ${loadedAgain}`);
  assert.deepEqual(now, before, 'the tab made no navigation');
  const shown = await engine.evaluate(SNAPSHOT);
  expectText(shown.output, state.output, 'the page still shows the same character');
  assert.equal(shown.address, `?second=${second}`, 'the address still names it');
  assert.equal(shown.title, state.title, "the window's title still names it");
  assert.deepEqual(await engine.evaluate(LISTED), list, 'the list is as it was');
});
