// The list of characters made here: it keeps every character made, newest first, by its second
// alone; each entry shows its character's first line and opens its replay; a star keeps it, and
// the starred ones are copied, downloaded and printed as one text, each whole on its page; a
// reload keeps the list, a restart of the browser on the same profile too, and Clear empties it.
// Storage that the browser refuses leaves the page running, with a note of what isn't kept.
import assert from 'node:assert/strict';
import { describe } from 'node:test';
import { secondOfReplay } from '../checks.mjs';
import { poll } from '../engines.mjs';
import {
  CLIPBOARD,
  DOWNLOAD_STARRED,
  LIST_NOTE,
  PRINTED_STARRED,
  REFUSE_STORAGE,
  SNAPSHOT,
  STARRED_SHEETS,
  STARS_PRESSED,
  STUB_PRINT,
  WATCH_POLICY,
  together,
} from './probes.mjs';
import {
  E_ACUTE_SECOND,
  PAST_31_BITS,
  TODAY,
  expectText,
  firstLineOf,
  keptTextOf,
  listOf,
  newCharacter,
  pageTest,
  picture,
  restart,
  waitFor,
} from './session.mjs';

export function describeList(session) {
  const { can, name, runOf } = session;
  const http = () => session.served.url;
  const list = (condition) => listOf(session, condition);

  describe('the list', () => {
    pageTest(session, 'the list of characters made here', async (t) => {
      const { engine } = session;
      await engine.open(`${http()}?second=${TODAY}`, session.prepare);
      await waitFor(engine, (s) => s.waiting && s.output === runOf(TODAY));
      await list((entries) => entries.length > 0);
      await engine.click('#clear');
      assert.deepEqual(await list((entries) => entries.length === 0), [], 'Clear empties it');
      await engine.open(`${http()}?second=${E_ACUTE_SECOND}`, session.prepare);
      await waitFor(engine, (s) => s.waiting && s.output === runOf(E_ACUTE_SECOND));
      await newCharacter(session);
      await newCharacter(session);
      const seconds = [secondOfReplay((await engine.evaluate(SNAPSHOT)).replay)];
      let shown = await list((entries) => entries.length === 3);
      seconds.push(shown[1]?.second, E_ACUTE_SECOND);
      assert.deepEqual(
        shown.map((entry) => [entry.second, entry.text]),
        seconds.map((second) => [second, firstLineOf(session, second)]),
        'three characters, newest first, each shown by its first line',
      );
      await engine.click('#entries li:nth-child(2) .star');
      shown = await list((entries) => entries[1]?.starred);
      assert.deepEqual(
        shown.map((entry) => entry.starred),
        [false, true, false],
        'a star keeps an entry',
      );
      await picture(session, 'list');
      const starred = keptTextOf(session, seconds[1]);
      await t.test(
        'Copy all starred puts the starred character on the clipboard',
        { skip: !can.clipboard && `${name} can't grant the clipboard` },
        async () => {
          await engine.grantClipboard(new URL(http()).origin);
          await engine.click('#copy-starred');
          const copied = await poll(
            () => engine.evaluateAsync(CLIPBOARD),
            (text) => text === starred,
          );
          expectText(copied, starred, 'copied');
        },
      );
      // The page's policy lets it fetch nothing, its own file either, so the link is read as a
      // link.
      await t.test('the starred characters download as a text file of their own', async () => {
        const download = await engine.evaluate(DOWNLOAD_STARRED);
        assert.equal(download.hidden, false, 'offered');
        assert.match(download.name, /\.txt$/);
        assert.equal(download.protocol, 'blob:');
        expectText(download.text, starred, 'its text');
      });
      await engine.reload();
      await waitFor(engine, (s) => s.output !== '');
      shown = await list((entries) => entries.length === 3 && entries[0].second === seconds[0]);
      assert.deepEqual(
        shown.map((entry) => [entry.second, entry.starred]),
        seconds.map((second, at) => [second, at === 1]),
        'a reload keeps the list and its star',
      );
      await engine.click('#clear');
      assert.deepEqual(await list((entries) => entries.length === 0), [], 'the starred too');
    });

    // Print all starred gives a sheet of every starred character, each whole on its page.
    pageTest(
      session,
      'the printed sheet of three starred characters',
      async (t) => {
        const { engine } = session;
        await engine.open(`${http()}?second=${TODAY}`, together(WATCH_POLICY, STUB_PRINT));
        await waitFor(engine, (s) => s.waiting && s.output === runOf(TODAY));
        await engine.click('#clear');
        for (let tap = 0; tap < 3; ++tap) {
          await newCharacter(session);
        }
        await list((entries) => entries.length === 3);
        for (let at = 1; at <= 3; ++at) {
          await list(() => true);
          await engine.click(`#entries li:nth-child(${at}) .star`);
          const pressed = await poll(
            () => engine.evaluate(STARS_PRESSED),
            (n) => n === at,
          );
          assert.equal(pressed, at, `star ${at} pressed`);
        }
        const seconds = (await list((entries) => entries.length === 3)).map(
          (entry) => entry.second,
        );
        await poll(
          () => engine.evaluate(STARRED_SHEETS),
          (n) => n === 3,
        );
        await engine.click('#print-starred');
        await engine.showPrinted(true);
        try {
          const printed = await engine.evaluate(PRINTED_STARRED);
          await t.test('the starred characters alone', () => assert.ok(printed.alone));
          await t.test('no character cut across pages', () => assert.ok(printed.whole));
          await t.test('each starred character and its link, newest first', () =>
            expectText(
              printed.texts.join('\n\n'),
              seconds.map((second) => keptTextOf(session, second)).join('\n\n'),
              'printed',
            ),
          );
          await picture(session, 'printed-starred');
        } finally {
          await engine.showPrinted(false);
        }
        await engine.click('#clear');
      },
      { skip: !(can.print && can.prepare) && `${name} can't show the printed page` },
    );

    // Node's tests give each fault of the storage its note; here one shows in the page.
    pageTest(
      session,
      'the list with its storage refused',
      async () => {
        const { engine } = session;
        await engine.open(`${http()}?second=${TODAY}`, REFUSE_STORAGE);
        const state = await waitFor(engine, (s) => s.waiting && s.output === runOf(TODAY));
        assert.ok(state.waiting, 'the page runs');
        const note = await poll(
          () => engine.evaluate(LIST_NOTE),
          (text) => text !== '',
        );
        assert.notEqual(note, '', "a note says what isn't kept");
      },
      { skip: !can.prepare && `${name} can't prepare the page's storage` },
    );

    // The list is kept in the browser's profile: closed and started again on it, the browser
    // shows the characters made before, newest first, with their star.
    pageTest(
      session,
      'the list after the browser starts again',
      async () => {
        await session.engine.open(`${http()}?second=${TODAY}`);
        await waitFor(session.engine, (s) => s.output === runOf(TODAY));
        await session.engine.click('#clear');
        await list((entries) => entries.length === 0);
        await newCharacter(session);
        await newCharacter(session);
        await list((entries) => entries.length === 2);
        await session.engine.click('#entries li:nth-child(2) .star');
        const made = await list((entries) => entries[1]?.starred);
        assert.equal(made.length, 2, 'two made');
        assert.ok(made[1].starred, 'the older starred');
        await restart(session);
        await session.engine.open(`${http()}?second=${PAST_31_BITS}`);
        const kept = await list((entries) => entries.length === 3);
        assert.equal(kept[0]?.second, PAST_31_BITS, 'the new one first');
        assert.deepEqual(kept.slice(1), made, 'then those made before, the star kept');
        await session.engine.click('#clear');
      },
      { skip: !can.profile && `${name} can't start again on a kept profile` },
    );
  });
}
