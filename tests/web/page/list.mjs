// The list of characters made here: it keeps every character shown once, newest first, by its
// second alone, at the time it was first shown, and says which came from a link; each entry shows
// its character's first line, its star named by it, and opens its replay, which leaves the list
// as it was; a star keeps it, and says so, and the starred ones are copied, downloaded and printed
// as one text, each whole on its page, under a title that names them; a reload keeps the list, a
// restart of the browser on the same profile too, and Clear leaves the starred ones alone; on a
// desktop's screen and on a phone's. Storage that the browser refuses leaves the page running,
// with a note of what isn't kept.
import assert from 'node:assert/strict';
import { describe } from 'node:test';
import { secondOfReplay } from '../checks.mjs';
import { poll } from '../engines.mjs';
import {
  CLIPBOARD,
  DOWNLOAD_STARRED,
  LIST_NOTE,
  LISTED_DETAILS,
  LIST_SAID,
  PRINTED_STARRED,
  PRINT_ENDS,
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

// Empties the list as a person does: takes each star off, then taps Clear.
async function emptyList(session) {
  let shown = await listOf(session, () => true);
  for (let starred = shown.filter((entry) => entry.starred).length; starred > 0; --starred) {
    const at = shown.findIndex((entry) => entry.starred) + 1;
    await session.engine.click(`#entries li:nth-child(${at}) .star`);
    shown = await listOf(
      session,
      (entries) => entries.filter((entry) => entry.starred).length === starred - 1,
    );
  }
  await session.engine.click('#clear');
  return listOf(session, (entries) => entries.length === 0);
}

// The title that a PDF of the page holds, which names the file that a browser saves it to, or
// null where there is none: as Chromium writes it, a string in brackets, or where it needs more
// than ASCII, UTF-16 in hexadecimal.
function titleOfPdf(base64) {
  const pdf = Buffer.from(base64, 'base64').toString('latin1');
  const [, text, hex] =
    /\/Title (?:\(((?:[^\\)]|\\.)*)\)|<FEFF((?:[0-9A-F]{4})*)>)/.exec(pdf) ?? [];
  if (hex !== undefined) {
    return Buffer.from(hex, 'hex').swap16().toString('utf16le');
  }
  return text?.replace(/\\(.)/g, '$1') ?? null;
}

// What the list's status says, once it says something other than before.
const saidAfter = (engine, before) =>
  poll(
    () => engine.evaluate(LIST_SAID),
    (text) => text !== '' && text !== before,
  );

export function describeList(session) {
  const { can, name, runOf } = session;
  const http = () => session.served.url;
  const list = (condition) => listOf(session, condition);
  // The entries, each with its details, once they meet the condition.
  const listInFull = async (condition) => {
    const entries = await list(condition);
    const details = await session.engine.evaluate(LISTED_DETAILS);
    return entries.map((entry, at) => ({ ...entry, ...details[at] }));
  };

  describe('the list', () => {
    pageTest(session, 'the list of characters made here', async (t) => {
      const { engine } = session;
      await engine.open(`${http()}?second=${TODAY}`, session.prepare);
      await waitFor(engine, (s) => s.waiting && s.output === runOf(TODAY));
      await list((entries) => entries.length > 0);
      assert.deepEqual(await emptyList(session), [], 'unstarred and cleared, it is empty');
      await engine.open(`${http()}?second=${E_ACUTE_SECOND}`, session.prepare);
      await waitFor(engine, (s) => s.waiting && s.output === runOf(E_ACUTE_SECOND));
      await newCharacter(session);
      await newCharacter(session);
      const seconds = [secondOfReplay((await engine.evaluate(SNAPSHOT)).replay)];
      let shown = await listInFull((entries) => entries.length === 3);
      seconds.push(shown[1]?.second, E_ACUTE_SECOND);
      assert.deepEqual(
        shown.map((entry) => [
          entry.second,
          entry.text,
          entry.star,
          entry.about.endsWith('from a link'),
        ]),
        seconds.map((second, at) => {
          const line = firstLineOf(session, second);
          return [second, line, `Star ${line.trim()}`, at === 2];
        }),
        'three characters, newest first, each by its first line, and which came from a link',
      );
      await engine.click('#entries li:nth-child(2) .star');
      shown = await listInFull((entries) => entries[1]?.starred);
      assert.deepEqual(
        shown.map((entry) => entry.starred),
        [false, true, false],
        'a star keeps an entry',
      );
      assert.equal(await saidAfter(engine, ''), 'Starred.', 'and says so');
      await picture(session, 'list');
      const starred = keptTextOf(session, seconds[1]);
      await t.test(
        'Copy all starred puts the starred character on the clipboard',
        { skip: !can.clipboard && `${name} can't grant the clipboard` },
        async () => {
          await engine.grantClipboard(new URL(http()).origin);
          await engine.click('#starred-copy');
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
      // An entry opens its character, made here or from a link, and the list stays as it was.
      // The page that the tap leaves may be gone before it answers.
      for (const at of [3, 2]) {
        await engine.click(`#entries li:nth-child(${at}) a`);
        const second = seconds[at - 1];
        const opened = await poll(
          () => engine.evaluate(SNAPSHOT).catch(() => null),
          (s) => s?.waiting && s.output === runOf(second),
        );
        assert.equal(opened?.address, `?second=${second}`, `entry ${at} opens its character`);
        assert.deepEqual(
          await listInFull((entries) => entries.length === 3),
          shown,
          `opening entry ${at} leaves the list as it was`,
        );
      }
      await engine.reload();
      await waitFor(engine, (s) => s.output !== '');
      assert.deepEqual(
        await listInFull((entries) => entries.length === 3),
        shown,
        'a reload keeps the list and its star',
      );
      await engine.click('#clear');
      assert.deepEqual(
        await listInFull((entries) => entries.length === 1),
        [shown[1]],
        'Clear leaves the starred one',
      );
      assert.equal(await saidAfter(engine, 'Starred.'), 'Only the starred are left.');
      await emptyList(session);
    });

    // The same taps on a phone's screen, whose bar at the foot lies over the list's end.
    pageTest(session, 'the list on a phone', async () => {
      const { engine } = session;
      await engine.setViewport(390, 844);
      await engine.open(`${http()}?second=${TODAY}`, session.prepare);
      await waitFor(engine, (s) => s.waiting && s.output === runOf(TODAY));
      await emptyList(session);
      await engine.open(`${http()}?second=${E_ACUTE_SECOND}`, session.prepare);
      await waitFor(engine, (s) => s.waiting && s.output === runOf(E_ACUTE_SECOND));
      await newCharacter(session);
      await list((entries) => entries.length === 2);
      await engine.click('#entries li:nth-child(2) .star');
      const shown = await listInFull((entries) => entries[1]?.starred);
      assert.deepEqual(
        shown.map((entry) => [entry.second, entry.starred, entry.about.endsWith('from a link')]),
        [
          [shown[0]?.second, false, false],
          [E_ACUTE_SECOND, true, true],
        ],
        'the one from a link, starred',
      );
      assert.equal(await saidAfter(engine, ''), 'Starred.');
      await engine.click('#entries li:nth-child(2) a');
      await poll(
        () => engine.evaluate(SNAPSHOT).catch(() => null),
        (s) => s?.waiting && s.output === runOf(E_ACUTE_SECOND),
      );
      assert.deepEqual(
        await listInFull((entries) => entries.length === 2),
        shown,
        'opened, it stays where it was',
      );
      await engine.click('#clear');
      assert.deepEqual(
        await listInFull((entries) => entries.length === 1),
        [shown[1]],
        'Clear leaves the starred one',
      );
      await emptyList(session);
    });

    // Print all starred gives a sheet of every starred character, each whole on its page, which
    // the page's title names while it prints.
    pageTest(
      session,
      'the printed sheet of three starred characters',
      async (t) => {
        const { engine } = session;
        await engine.open(`${http()}?second=${TODAY}`, together(WATCH_POLICY, STUB_PRINT));
        await waitFor(engine, (s) => s.waiting && s.output === runOf(TODAY));
        await emptyList(session);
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
        const { title } = await engine.evaluate(SNAPSHOT);
        await engine.click('#starred-print');
        const printing = (await engine.evaluate(SNAPSHOT)).title;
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
        const [a, b, c] = seconds;
        const sheetTitle = `Quillmoor: 3 characters, seconds ${a}, ${b} and ${c}`;
        await t.test('titled by how many and which, while it prints', () =>
          assert.equal(printing, sheetTitle),
        );
        await t.test(
          'the PDF printed of it holds that title',
          { skip: !can.devTools && `${name} prints no PDF for the test` },
          async () => {
            const { data } = await engine.devTools('Page.printToPDF');
            assert.equal(titleOfPdf(data), sheetTitle);
          },
        );
        await t.test('the title as it was, once the print ends', async () => {
          await engine.evaluate(PRINT_ENDS);
          assert.equal((await engine.evaluate(SNAPSHOT)).title, title);
        });
        await emptyList(session);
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
        await emptyList(session);
        await newCharacter(session);
        await newCharacter(session);
        await list((entries) => entries.length === 2);
        await session.engine.click('#entries li:nth-child(2) .star');
        const made = await listInFull((entries) => entries[1]?.starred);
        assert.equal(made.length, 2, 'two made');
        assert.ok(made[1].starred, 'the older starred');
        await restart(session);
        await session.engine.open(`${http()}?second=${PAST_31_BITS}`);
        const kept = await listInFull((entries) => entries.length === 3);
        assert.deepEqual(
          [kept[0]?.second, kept[0]?.about.endsWith('from a link')],
          [PAST_31_BITS, true],
          'the new one first, from its link',
        );
        assert.deepEqual(kept.slice(1), made, 'then those made before, the star kept');
        await emptyList(session);
      },
      { skip: !can.profile && `${name} can't start again on a kept profile` },
    );
  });
}
