// The page's list of the characters made here under Node, on the page's own elements in
// happy-dom's window and its storage, with the page's own Asyncified module: each entry drawn
// with its star named by its character, its character's first line, its link, the time it was
// first shown in the device's zone and whether from a link, newest first, and kept in its place
// when shown again; each star's press said; the starred ones copied, printed under a title that
// names them, and downloaded as one text; seconds past the integers that a number holds kept
// exact; each kind of entry valid HTML; Clear, which leaves the starred, and the notes of what
// isn't kept; a drawing that a newer one has passed, and a change from another tab. CTest runs it in more than one zone, one of
// them with an offset of no whole hours, so that a time shown in another zone than the device's
// fails.
// Usage: TZ=ZONE node show_list_test.mjs PAGE_MODULE
import assert from 'node:assert/strict';
import { resolveObjectURL } from 'node:buffer';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { HtmlValidate } from 'html-validate';
import { setTimeout as pause } from 'node:timers/promises';
import { characterAt } from '../../app/web/character.mjs';
import { entriesOfLink, FILE_LIMIT, linkOfEntries } from '../../app/web/carried.mjs';
import { KEPT_NOTES, openKeptList } from '../../app/web/kept_list.mjs';
import { PARTY_SIZES, showList } from '../../app/web/show_list.mjs';
import { blockSiteData, pageWindow, until } from './stand_ins.mjs';

const module = new WebAssembly.Module(readFileSync(process.argv[2]));
const ADDRESS = 'https://quillmoor.test/play/?second=1';
// The device's zone, in which the entries show their times. Node takes an unknown TZ for UTC,
// which would let the run pass as if in UTC.
const ZONE = Intl.DateTimeFormat().resolvedOptions().timeZone;
if (process.env.TZ !== undefined && ZONE !== process.env.TZ) {
  throw new Error(`Node knows no time zone ${process.env.TZ}`);
}
// 2^53 and the second after it, which a number can't tell apart.
const TWO_TO_53 = '9007199254740992';
const PAST_TWO_TO_53 = '9007199254740993';
// Seconds, and when each was made: 2026-12-21 12:00:00 and 12:00:04, and the epoch's at
// 2026-12-22 01:00:00, a day before it in the Americas.
const MADE = {
  1797854400: 1797854400500,
  1797854404: 1797854404500,
  0: 1797901200000,
  [TWO_TO_53]: 1797854401000,
  [PAST_TWO_TO_53]: 1797854402000,
};
// What a screen reader hears of a control, a moment after it acts.
const SAID_AFTER_MS = 100;

const keptTextOf = async (second) =>
  `${await characterAt(module, second)}\nhttps://quillmoor.test/play/?second=${second}`;

// The page's window, whose storage keeps the seconds, made in order, with the starred ones
// starred and those of fromLink from a link.
function windowKeeping(t, seconds, starred = [], fromLink = []) {
  const window = pageWindow(t, ADDRESS);
  const kept = openKeptList(window.localStorage);
  for (const second of seconds) {
    kept.add(second, MADE[second], fromLink.includes(second));
  }
  for (const second of starred) {
    kept.star(second, true);
  }
  return window;
}

// The list shown in the window, once it is first drawn, and its elements by their ids.
async function listOn(window, claimNew) {
  const element = (id) => window.document.getElementById(id);
  const listing = showList(window, module, claimNew);
  const drawn = () => element('entries').getAttribute('aria-busy') === 'false';
  await until(drawn, 'the first drawing');
  const stars = () => [...element('entries').children].map((item) => item.children[0]);
  return { window, element, listing, drawn, stars };
}
const listKeeping = (t, ...kept) => listOn(windowKeeping(t, ...kept));
const settled = (list) => list.window.happyDOM.waitUntilComplete();

// Each entry as it is drawn: its star, the text and target of its link, and under it its time
// and the words beside it, or null where there are none.
const drawnEntries = (list) =>
  [...list.element('entries').childNodes].map((item) => {
    assert.equal(item.tagName, 'LI');
    const [star, link, under] = item.children;
    const [about, noteField] =
      under.children.length === 2 ? under.children : [undefined, under.children[0]];
    assert.deepEqual(
      [...item.childNodes].map((node) => node.tagName ?? node.data),
      ['BUTTON', ' ', 'A', 'DIV'],
    );
    assert.deepEqual(
      [...under.childNodes].map((node) => node.tagName ?? node.data),
      [...(about === undefined ? [] : ['SMALL', ' ']), 'INPUT'],
    );
    assert.deepEqual(
      [under.className, noteField.type, noteField.className, noteField.placeholder],
      ['under', 'text', 'note', 'Note'],
    );
    // The first line in a box of its own, which the style cuts to two lines.
    assert.deepEqual(
      [...link.childNodes].map((node) => node.tagName),
      ['SPAN'],
    );
    const made = about?.querySelector('time');
    return {
      star: [star.type, star.className, star.textContent, star.getAttribute('aria-label')],
      pressed: star.getAttribute('aria-pressed'),
      text: link.textContent,
      href: link.getAttribute('href'),
      made: made === undefined || made === null ? null : [made.dateTime, made.textContent],
      about: about?.textContent ?? null,
      note: [noteField.value, noteField.getAttribute('aria-label')],
    };
  });
// An entry as it should be drawn, made at its time of MADE or at made, null for none known.
const entryOf = async (
  second,
  starred = false,
  { fromLink = false, made = MADE[second], note = '' } = {},
) => {
  const firstLine = (await characterAt(module, second)).split('\n')[0];
  // The instant, and the time in short in the device's zone, so that an entry stays two lines
  // tall on a phone.
  const time =
    made === null
      ? null
      : [
          new Date(made).toISOString(),
          new Date(made).toLocaleString([], {
            dateStyle: 'short',
            timeStyle: 'short',
            timeZone: ZONE,
          }),
        ];
  const words = [time?.[1], fromLink ? 'from a link' : undefined].filter((word) => word);
  return {
    star: ['button', 'star', starred ? '\u2605' : '\u2606', `Star ${firstLine.trim()}`],
    pressed: String(starred),
    text: firstLine,
    href: `?second=${second}`,
    made: time,
    about: words.length === 0 ? null : words.join(', '),
    note: [note, `Note on ${firstLine.trim()}`],
  };
};

// The starred characters' controls: whether they can act, and the sheet and file they give.
function starredTools({ element }) {
  const download = element('starred-text');
  const file = download.hasAttribute('href') ? resolveObjectURL(download.href) : undefined;
  return {
    copy: !element('starred-copy').disabled,
    print: !element('starred-print').disabled,
    download: download.hasAttribute('href') ? download.download : null,
    sheet: [...element('starred-sheet').children].map((sheet) => [
      sheet.tagName,
      sheet.textContent,
    ]),
    file: file?.type ?? null,
  };
}
const NO_STARRED_TOOLS = { copy: false, print: false, download: null, sheet: [], file: null };
const seconds = (kept) => kept.entries().map((entry) => entry.second);
const starredCount = (list) => list.element('starred-sheet').children.length;
const fileText = (list) => resolveObjectURL(list.element('starred-text').href).text();

describe('show_list.mjs', () => {
  test('the first drawing: newest first, each by its star, first line, link and time', async (t) => {
    const list = await listKeeping(t, ['1797854400', '1797854404', '0'], ['1797854404'], ['0']);
    assert.deepEqual(drawnEntries(list), [
      await entryOf(0, false, { fromLink: true }),
      await entryOf(1797854404, true),
      await entryOf(1797854400),
    ]);
    assert.deepEqual(starredTools(list), {
      copy: true,
      print: true,
      download: 'quillmoor-starred.txt',
      sheet: [['PRE', await keptTextOf(1797854404)]],
      file: 'text/plain;charset=utf-8',
    });
    assert.equal(await fileText(list), await keptTextOf(1797854404));
    assert.equal(list.element('list-note').hidden, true);
  });

  test('a star keeps a character, and the starred ones make one text; the last unstarred, none', async (t) => {
    const list = await listKeeping(t, ['1797854400', '1797854404'], ['1797854400']);
    const download = list.element('starred-text');
    const firstFile = download.href;
    list.stars()[0].click();
    await until(() => list.drawn() && starredCount(list) === 2, 'the star');
    await settled(list);
    assert.equal(list.element('list-said').textContent, 'Starred.');
    assert.deepEqual(drawnEntries(list), [
      await entryOf(1797854404, true),
      await entryOf(1797854400, true),
    ]);
    const both = [await keptTextOf(1797854404), await keptTextOf(1797854400)];
    assert.deepEqual(
      starredTools(list).sheet,
      both.map((text) => ['PRE', text]),
    );
    assert.equal(await fileText(list), both.join('\n\n'));
    assert.equal(resolveObjectURL(firstFile), undefined, 'the last file is let go');
    const bothFile = download.href;

    for (const at of [0, 1]) {
      list.stars()[at].click();
      await until(() => list.drawn() && starredCount(list) === 1 - at, 'a star');
      await settled(list);
      // Said again, the words end in a zero-width space, so that a screen reader says them again.
      assert.equal(list.element('list-said').textContent, ['Unstarred.', 'Unstarred.\u200b'][at]);
    }
    assert.deepEqual(starredTools(list), NO_STARRED_TOOLS);
    assert.equal(download.hasAttribute('href'), false);
    assert.equal(resolveObjectURL(bothFile), undefined, 'the last file is let go');
  });

  test('a second past the integers that a number holds is drawn, linked and starred exact', async (t) => {
    const list = await listKeeping(t, [TWO_TO_53, PAST_TWO_TO_53]);
    assert.deepEqual(drawnEntries(list), [await entryOf(PAST_TWO_TO_53), await entryOf(TWO_TO_53)]);
    const stored = () =>
      openKeptList(list.window.localStorage)
        .entries()
        .map(({ second, starred }) => [second, starred]);
    list.stars()[0].click();
    await until(() => list.drawn() && starredCount(list) === 1, 'the star');
    assert.deepEqual(stored(), [
      [PAST_TWO_TO_53, true],
      [TWO_TO_53, false],
    ]);
    assert.equal(await fileText(list), await keptTextOf(PAST_TWO_TO_53));
    list.stars()[0].click();
    await until(() => list.drawn() && starredCount(list) === 0, 'the star taken off');
    assert.deepEqual(stored(), [
      [PAST_TWO_TO_53, false],
      [TWO_TO_53, false],
    ]);
  });

  test('a pressed star keeps the focus as the list draws again, and no other star takes it', async (t) => {
    const list = await listKeeping(t, ['1797854400', '1797854404', '0']);
    const focus = t.mock.method(list.window.HTMLButtonElement.prototype, 'focus');
    list.stars()[1].click();
    await until(list.drawn, 'the star');
    assert.deepEqual(
      list.stars().map((star) => star.getAttribute('aria-pressed')),
      ['false', 'true', 'false'],
    );
    // Which star each call focused, by its place, and with what.
    assert.deepEqual(
      focus.mock.calls.map((call) => [list.stars().indexOf(call.this), call.arguments]),
      [[1, []]],
    );
    assert.ok(list.window.document.activeElement === list.stars()[1], 'the focus moved on');
    // A drawing that no star asked for moves the focus nowhere.
    focus.mock.resetCalls();
    list.window.dispatchEvent(new list.window.Event('storage'));
    await until(list.drawn, 'the drawing');
    assert.equal(focus.mock.callCount(), 0);
  });

  test('a new character goes first, drawn at once; one shown again stays as it was', async (t) => {
    const list = await listKeeping(t, ['1797854400', '0']);
    t.mock.method(Date, 'now', () => MADE[1797854404]);
    list.listing.add('1797854404');
    assert.equal(list.element('entries').getAttribute('aria-busy'), 'true', 'busy while it draws');
    await until(list.drawn, 'the drawing');
    const drawn = [await entryOf(1797854404), await entryOf(0), await entryOf(1797854400)];
    assert.deepEqual(drawnEntries(list), drawn);
    list.listing.add('1797854400', true);
    list.listing.add('0');
    await until(list.drawn, 'the drawing');
    assert.deepEqual(drawnEntries(list), drawn);
  });

  test('one first shown from a link says so, beside its time', async (t) => {
    const list = await listKeeping(t, ['0']);
    t.mock.method(Date, 'now', () => MADE[1797854404]);
    list.listing.add('1797854404', true);
    await until(list.drawn, 'the drawing');
    assert.deepEqual(drawnEntries(list), [
      await entryOf(1797854404, false, { fromLink: true }),
      await entryOf(0),
    ]);
    assert.equal(openKeptList(list.window.localStorage).entries()[0].fromLink, true);
  });

  test('an entry whose time storage lost is drawn without one', async (t) => {
    const window = pageWindow(t, ADDRESS);
    window.localStorage.setItem(
      'quillmoor.kept',
      JSON.stringify({
        version: 1,
        entries: [
          { second: '0', starred: true, fromLink: true },
          { second: '1797854400', made: 'soon', starred: false },
        ],
      }),
    );
    const list = await listOn(window);
    assert.deepEqual(drawnEntries(list), [
      await entryOf(0, true, { fromLink: true, made: null }),
      await entryOf(1797854400, false, { made: null }),
    ]);
    assert.equal(list.element('list-note').hidden, true);
  });

  test('each kind of entry is valid HTML, as html-validate checks the page', async (t) => {
    const window = pageWindow(t, ADDRESS);
    window.localStorage.setItem(
      'quillmoor.kept',
      JSON.stringify({
        version: 1,
        entries: [
          { second: '0', made: MADE[0], starred: true, fromLink: true },
          { second: '1797854400', made: MADE[1797854400], starred: false },
          { second: '1797854404', starred: false, fromLink: true },
          { second: TWO_TO_53, starred: true },
        ],
      }),
    );
    const list = await listOn(window);
    assert.deepEqual(
      drawnEntries(list).map((entry) => entry.about),
      [
        `${(await entryOf(0)).made[1]}, from a link`,
        (await entryOf(1797854400)).made[1],
        'from a link',
        null,
      ],
    );
    const page = `<!DOCTYPE html><html lang="en"><head><title>Quillmoor</title></head><body><main>${
      list.element('entries').outerHTML
    }</main></body></html>`;
    const validator = new HtmlValidate({ extends: ['html-validate:recommended'] });
    const report = await validator.validateString(page);
    const faults = report.results.flatMap((result) =>
      result.messages.map((fault) => `${fault.ruleId}: ${fault.message}`),
    );
    assert.deepEqual(faults, []);
  });

  test('Clear leaves the starred, and says so; with none starred, it empties the list', async (t) => {
    const list = await listKeeping(t, ['1797854400', '1797854404', '0'], ['1797854404']);
    list.element('clear').click();
    await until(list.drawn, 'the drawing');
    assert.deepEqual(drawnEntries(list), [await entryOf(1797854404, true)]);
    assert.deepEqual(seconds(openKeptList(list.window.localStorage)), ['1797854404']);
    assert.deepEqual(starredTools(list).sheet, [['PRE', await keptTextOf(1797854404)]]);
    await settled(list);
    assert.equal(list.element('list-said').textContent, 'Only the starred are left.');
    list.stars()[0].click();
    await until(() => list.drawn() && starredCount(list) === 0, 'the star taken off');
    list.element('clear').click();
    await until(list.drawn, 'the drawing');
    assert.equal(list.element('entries').children.length, 0);
    assert.deepEqual(openKeptList(list.window.localStorage).entries(), []);
    assert.deepEqual(starredTools(list), NO_STARRED_TOOLS);
    await settled(list);
    assert.equal(list.element('list-said').textContent, 'The list is empty.');
  });

  test('a drawing that a newer one has passed leaves the page alone', async (t) => {
    const list = await listKeeping(t, []);
    // The first drawing waits a turn before its entry; Clear draws the empty list at once.
    list.listing.add('1797854404');
    list.element('clear').click();
    await pause(SAID_AFTER_MS);
    assert.equal(list.element('entries').children.length, 0);
    assert.equal(list.drawn(), true);
  });

  test("another tab's change is drawn", async (t) => {
    const list = await listKeeping(t, ['0']);
    openKeptList(list.window.localStorage).add('1797854400', MADE[1797854400]);
    list.window.dispatchEvent(new list.window.Event('storage'));
    await until(() => list.drawn() && list.element('entries').children.length === 2, 'the drawing');
    assert.deepEqual(drawnEntries(list), [await entryOf(1797854400), await entryOf(0)]);
  });

  test('each character is replayed once, however often the list is drawn', async (t) => {
    const instances = t.mock.method(WebAssembly, 'Instance');
    const list = await listKeeping(t, ['1797854400', '0']);
    list.listing.add('1797854400');
    await until(list.drawn, 'the drawing');
    list.listing.add('1797854404');
    await until(list.drawn, 'the drawing');
    assert.equal(instances.mock.callCount(), 3);
  });

  test("the note says what the list can't keep, and is hidden where it keeps all", async (t) => {
    const otherVersion = (window) => window.localStorage.setItem('quillmoor.kept', '{"version":2}');
    for (const [what, keeping, note] of [
      ['refused', blockSiteData, KEPT_NOTES.unavailable],
      ['of another version', otherVersion, KEPT_NOTES.otherVersion],
    ]) {
      const window = pageWindow(t, ADDRESS);
      keeping(window);
      const list = await listOn(window);
      const shown = list.element('list-note');
      assert.deepEqual([shown.hidden, shown.textContent], [false, note], what);
      // The list still lasts the session.
      list.listing.add('0');
      await until(list.drawn, 'the drawing');
      assert.equal(list.element('entries').children.length, 1, what);
    }
  });

  test('Copy all starred copies the starred text, and says so', async (t) => {
    const list = await listKeeping(t, ['1797854400', '0'], ['1797854400', '0']);
    list.element('starred-copy').click();
    await settled(list);
    const starred = [await keptTextOf(0), await keptTextOf(1797854400)].join('\n\n');
    assert.equal(await list.window.navigator.clipboard.readText(), starred);
    assert.equal(list.element('list-said').textContent, 'Copied.');
  });

  test('Print all starred prints the starred sheet alone, titled by them, until the print ends', async (t) => {
    const all = ['1797854400', '1797854404', '0'];
    const list = await listKeeping(t, all, all);
    const { document } = list.window;
    const TITLE = 'Quillmoor: the character of second 5';
    document.title = TITLE;
    // The title and the sheet as each print starts.
    const print = t.mock.method(list.window, 'print', () => [
      document.title,
      document.body.classList.contains('printing-starred'),
    ]);
    const printed = () => print.mock.calls.map((call) => call.result);
    const printEnds = () => list.window.dispatchEvent(new list.window.Event('afterprint'));
    const shown = () => [document.title, document.body.classList.contains('printing-starred')];
    const THREE = 'Quillmoor: 3 characters, seconds 0, 1797854404 and 1797854400';

    list.element('starred-print').click();
    assert.deepEqual(printed(), [[THREE, true]]);
    printEnds();
    assert.deepEqual(shown(), [TITLE, false]);
    // Printed again before the browser said that the last print ended.
    list.element('starred-print').click();
    list.element('starred-print').click();
    assert.deepEqual(printed(), Array(3).fill([THREE, true]));
    printEnds();
    assert.deepEqual(shown(), [TITLE, false]);
    // The character's own sheet, printed, leaves the title as it is.
    document.title = 'Quillmoor: the character of second 6';
    printEnds();
    assert.equal(document.title, 'Quillmoor: the character of second 6');

    // One starred character's sheet is titled as the character's own.
    for (const at of [0, 1]) {
      list.stars()[at].click();
      await until(() => list.drawn() && starredCount(list) === 2 - at, 'a star taken off');
    }
    print.mock.resetCalls();
    list.element('starred-print').click();
    assert.deepEqual(printed(), [['Quillmoor: the character of second 1797854400', true]]);
  });
});

describe('show_list.mjs: parties, notes and characters carried here', () => {
  // The text of a sheet's characters as Copy gives it, each with its link and note.
  const sheetOf = async (entries) =>
    (
      await Promise.all(
        entries.map(async ([second, note]) =>
          [await keptTextOf(second), ...(note ? [`Note: ${note}`] : [])].join('\n'),
        ),
      )
    ).join('\n\n');
  const groupText = (list) =>
    [...list.element('group-sheet').children].map((pre) => pre.textContent).join('\n\n');
  // Another page on the same device, whose storage is the first page's.
  const pageWindowOn = (t, first) => {
    const window = pageWindow(t, ADDRESS);
    Object.defineProperty(window, 'localStorage', { value: first.localStorage });
    return window;
  };
  // Seconds that no page here has shown, one a claim, as the page's store gives them.
  const claimsFrom = (first) => {
    let next = first;
    return async () => BigInt(next++);
  };

  test('a party of each size is made at its own seconds, listed, shown and its size kept', async (t) => {
    const window = windowKeeping(t, ['0']);
    const list = await listOn(window, claimsFrom(1797854400));
    const size = list.element('party-size');
    assert.deepEqual(
      [...size.options].map((option) => option.value),
      Array.from({ length: 11 }, (unused, at) => String(PARTY_SIZES.least + at)),
    );
    assert.equal(size.value, '4');
    for (const [chosen, first] of [
      ['2', 1797854400],
      ['12', 1797854402],
    ]) {
      size.value = chosen;
      size.dispatchEvent(new window.Event('change'));
      list.element('party').requestSubmit();
      const seconds = Array.from({ length: Number(chosen) }, (unused, at) => String(first + at));
      await until(() => list.element('group-sheet').children.length === seconds.length, 'a party');
      await settled(list);
      assert.equal(list.element('group').hidden, false);
      assert.equal(list.element('group-title').textContent, `A party of ${chosen}`);
      assert.equal(window.document.activeElement, list.element('group-title'));
      assert.equal(list.element('group-said').textContent, `A party of ${chosen} is below.`);
      assert.equal(groupText(list), await sheetOf(seconds.map((second) => [second])));
      const kept = openKeptList(window.localStorage).entries();
      assert.deepEqual(
        kept.slice(0, seconds.length).map((entry) => [entry.second, entry.starred, entry.fromLink]),
        seconds.reverse().map((second) => [second, false, false]),
      );
    }
    assert.equal(openKeptList(window.localStorage).entries().at(-1).second, '0');
    // The next page on this device offers the size chosen last; one it can't read, the first.
    assert.equal((await listOn(pageWindowOn(t, window))).element('party-size').value, '12');
    window.localStorage.setItem('quillmoor.party', '99');
    assert.equal((await listOn(pageWindowOn(t, window))).element('party-size').value, '4');
  });

  test("a note is kept as typed, shown as text, and goes with its character's text", async (t) => {
    const list = await listKeeping(t, ['1797854400', '0'], ['1797854400', '0']);
    const MARKUP = '<b onclick="x()">the innkeeper</b> &amp; \u05d1\u05e2\u05dc';
    const field = () => list.element('entries').querySelector('.note');
    field().value = `${MARKUP}\tline`;
    field().dispatchEvent(new list.window.Event('input'));
    assert.equal(openKeptList(list.window.localStorage).entries()[0].note, `${MARKUP} line`);
    // The sheets follow the typing, and the field stays as it is.
    const typing = field();
    await until(
      () => list.element('starred-sheet').textContent.includes(`Note: ${MARKUP} line`),
      'the sheet with the note',
    );
    assert.equal(field(), typing);
    field().dispatchEvent(new list.window.Event('change'));
    await until(list.drawn, 'the drawing');
    await settled(list);
    assert.equal(field().value, `${MARKUP} line`);
    assert.equal(list.element('entries').querySelector('b'), null, 'no markup drawn');
    assert.equal(list.element('list-said').textContent, 'Note kept.');
    const text = await sheetOf([['0', `${MARKUP} line`], ['1797854400']]);
    assert.equal(await fileText(list), text);
    list.element('starred-copy').click();
    await settled(list);
    assert.equal(await list.window.navigator.clipboard.readText(), text);
    assert.equal(list.element('starred-sheet').querySelector('b'), null);
    // The link for another device carries the note with its second.
    assert.deepEqual(entriesOfLink(new URL(list.element('starred-link').href).hash).entries, [
      { second: '0', note: `${MARKUP} line` },
      { second: '1797854400', note: '' },
    ]);
  });

  test('characters carried by a link are starred in the list, from a link, and shown', async (t) => {
    const window = windowKeeping(t, ['1797854404', '0']);
    openKeptList(window.localStorage).annotate('0', 'mine');
    const list = await listOn(window);
    const link = linkOfEntries(ADDRESS, [
      { second: '1797854400', note: 'the smith' },
      { second: '0', note: 'theirs' },
    ]);
    list.listing.carry(entriesOfLink(new URL(link).hash), 'The link');
    await until(() => list.element('group-sheet').children.length === 2, 'the sheet');
    await settled(list);
    assert.equal(list.element('group-title').textContent, 'From the link: 2 characters');
    assert.equal(
      list.element('carried-said').textContent,
      'The link carries 2 characters, starred in the list.',
    );
    assert.equal(
      groupText(list),
      await sheetOf([
        ['1797854400', 'the smith'],
        ['0', 'mine'],
      ]),
    );
    assert.deepEqual(
      openKeptList(window.localStorage)
        .entries()
        .map((entry) => [entry.second, entry.starred, entry.fromLink, entry.note]),
      [
        ['1797854400', true, true, 'the smith'],
        ['0', true, false, 'mine'],
        ['1797854404', false, false, ''],
      ],
    );
    // The group's own link carries the same again, as it now reads here.
    list.element('group-carry').open = true;
    list.element('group-carry').dispatchEvent(new window.Event('toggle'));
    assert.equal(list.element('group-code').querySelector('svg')?.getAttribute('role'), 'img');
    assert.deepEqual(entriesOfLink(new URL(list.element('group-link').href).hash).entries, [
      { second: '1797854400', note: 'the smith' },
      { second: '0', note: 'mine' },
    ]);
  });

  test("a file dropped or picked is read as the page's text; one that is not adds nothing", async (t) => {
    const window = windowKeeping(t, ['0']);
    const list = await listOn(window);
    const drop = (file) => {
      const event = new window.Event('drop', { bubbles: true, cancelable: true });
      Object.defineProperty(event, 'dataTransfer', { value: { files: [file] } });
      window.document.body.dispatchEvent(event);
      return event.defaultPrevented;
    };
    const text = await sheetOf([['1797854400', 'the smith'], ['1797854404']]);
    assert.ok(drop(new window.File([text], 'quillmoor-starred.txt')));
    await until(() => list.element('group-sheet').children.length === 2, 'the sheet');
    assert.equal(groupText(list), text);
    for (const [file, said] of [
      [
        new window.File(['milk\neggs'], 'shopping.txt'),
        'The file holds no Quillmoor characters, so nothing was added.',
      ],
      [
        new window.File([Uint8Array.of(0x89, 0x50, 0x4e, 0x47)], 'a.png'),
        'The file holds no Quillmoor characters, so nothing was added.',
      ],
    ]) {
      drop(file);
      await until(() => list.element('carried-said').textContent === said, said);
    }
    assert.deepEqual(
      openKeptList(window.localStorage)
        .entries()
        .map((entry) => entry.second),
      ['1797854400', '1797854404', '0'],
    );
  });

  test('a sheet of characters is shared, printed and saved whole, and its controls follow it', async (t) => {
    const shared = [];
    const window = pageWindow(t, ADDRESS, {
      share: async (data) => {
        shared.push(data);
      },
    });
    const list = await listOn(window);
    const element = list.element;
    const controls = (name) =>
      ['copy', 'share', 'print'].map((control) => element(`${name}-${control}`).disabled);
    // Before any character, nothing is offered.
    assert.deepEqual(controls('group'), [true, true, true]);
    assert.deepEqual(
      [element('group').hidden, element('group-text').hasAttribute('href')],
      [true, false],
    );
    assert.equal(element('starred-share').hidden, false, 'a browser that shares');
    list.listing.carry({ entries: [{ second: '0', note: 'the smith' }], left: [] }, 'The link');
    await until(() => element('group-sheet').children.length === 1, 'the sheet');
    assert.equal(element('group-title').textContent, 'From the link: one character');
    assert.deepEqual(controls('group'), [false, false, false]);
    assert.equal(element('group-text').download, 'quillmoor-party.txt');
    const text = await sheetOf([['0', 'the smith']]);
    assert.equal(await resolveObjectURL(element('group-text').href).text(), text);
    element('group-share').click();
    await settled(list);
    assert.deepEqual(shared, [
      {
        title: 'Quillmoor: the character of second 0',
        text,
        url: linkOfEntries(ADDRESS, [{ second: '0', note: 'the smith' }]),
      },
    ]);
    assert.equal(element('group-said').textContent, 'Shared.');
    const print = t.mock.method(window, 'print', () =>
      window.document.body.classList.contains('printing-group'),
    );
    element('group-print').click();
    assert.deepEqual(
      print.mock.calls.map((call) => call.result),
      [true],
    );
    window.dispatchEvent(new window.Event('afterprint'));
    assert.equal(window.document.body.classList.contains('printing-group'), false);
  });

  test('the QR code is drawn when its box opens and again as its sheet changes, or says why not', async (t) => {
    const window = windowKeeping(t, ['1797854400', '0'], ['0']);
    const list = await listOn(window);
    const box = list.element('starred-carry');
    const code = () => list.element('starred-code').firstChild;
    assert.equal(code(), null, 'drawn only when asked for');
    box.open = true;
    box.dispatchEvent(new window.Event('toggle'));
    const first = code();
    assert.equal(first.getAttribute('role'), 'img');
    list.stars()[1].click();
    await until(() => list.drawn() && code() !== first, 'drawn again');
    assert.equal(code().getAttribute('role'), 'img');
    // Notes too long for any QR code, on both characters.
    for (const second of ['1797854400', '0']) {
      openKeptList(window.localStorage).annotate(second, '\u{1F409}'.repeat(200));
    }
    window.dispatchEvent(new window.Event('storage'));
    await until(() => list.drawn() && code()?.nodeType === 3, 'the words');
    assert.equal(code().data, 'This link is too long for a QR code: copy it instead.');
    // With none starred, the box stays where it is, with nothing to carry.
    for (const at of [0, 1]) {
      list.stars()[at].click();
      await until(list.drawn, 'a star taken off');
    }
    assert.deepEqual(
      [box.hidden, code().data, list.element('starred-link').hidden],
      [false, 'Star a character to carry it to another device.', true],
    );
  });

  test('a note being typed as the list draws again goes on where it was', async (t) => {
    const list = await listKeeping(t, ['1797854400', '0']);
    const field = () => list.element('entries').querySelectorAll('.note')[1];
    field().focus();
    field().value = 'the inn';
    field().setSelectionRange(2, 5);
    const before = field();
    list.window.dispatchEvent(new list.window.Event('storage'));
    await until(() => list.drawn() && field() !== before, 'the drawing');
    const { activeElement } = list.window.document;
    assert.equal(activeElement, field());
    assert.deepEqual(
      [field().value, field().selectionStart, field().selectionEnd],
      ['the inn', 2, 5],
    );
  });

  test('a party asked for twice at once is made once; a file too large or none picked adds nothing', async (t) => {
    const window = windowKeeping(t, []);
    let claims = 0;
    const list = await listOn(window, async () => BigInt(1797854400 + claims++));
    list.element('party-size').value = '2';
    list.element('party').requestSubmit();
    list.element('party').requestSubmit();
    await until(() => list.element('group-sheet').children.length === 2, 'a party');
    await settled(list);
    assert.equal(claims, 2);
    const picker = list.element('read-file');
    const pick = (files) => {
      Object.defineProperty(picker, 'files', { value: files, configurable: true });
      picker.dispatchEvent(new window.Event('change'));
    };
    pick([]);
    await pause(SAID_AFTER_MS);
    assert.equal(list.element('carried-said').textContent, '');
    pick([new window.File([new Uint8Array(FILE_LIMIT + 1)], 'big.txt')]);
    await until(() => list.element('carried-said').textContent !== '', 'the words');
    assert.equal(
      list.element('carried-said').textContent,
      'The file is too large to be a list of characters, so nothing was added.',
    );
    assert.equal(picker.value, '', 'the same file can be picked again');
    const text = await sheetOf([['0', 'the smith']]);
    pick([new window.File([text], 'quillmoor-party.txt')]);
    await until(() => list.element('group-sheet').children.length === 1, 'the file read');
    assert.equal(list.element('group-title').textContent, 'From the file: one character');
    assert.equal(groupText(list), text);
  });

  test('what carries nothing shows no sheet and moves no focus; a drop of no file is left alone', async (t) => {
    const window = pageWindow(t, ADDRESS);
    blockSiteData(window);
    const list = await listOn(window);
    assert.equal(list.element('starred-share').hidden, true, 'a browser that shares nothing');
    assert.equal(list.element('party-size').value, String(PARTY_SIZES.first), 'no storage');
    list.element('party-size').value = '5';
    list.element('party-size').dispatchEvent(new window.Event('change'));
    const before = window.document.activeElement;
    await list.listing.carry({ entries: [], left: ['unreadable'] }, 'The link');
    assert.equal(list.element('group').hidden, true);
    assert.equal(window.document.activeElement, before);
    const dragged = new window.Event('dragover', { bubbles: true, cancelable: true });
    window.document.body.dispatchEvent(dragged);
    assert.ok(dragged.defaultPrevented, 'the page takes a dropped file');
    const dropped = new window.Event('drop', { bubbles: true, cancelable: true });
    Object.defineProperty(dropped, 'dataTransfer', { value: { files: [] } });
    window.document.body.dispatchEvent(dropped);
    assert.equal(dropped.defaultPrevented, false, "a drop of text is the browser's");
  });

  test('a file over the limit is never read; one at the limit is', async (t) => {
    const list = await listKeeping(t, []);
    const picker = list.element('read-file');
    const pick = (file) => {
      Object.defineProperty(picker, 'files', { value: [file], configurable: true });
      picker.dispatchEvent(new list.window.Event('change'));
    };
    const over = new list.window.File([new Uint8Array(FILE_LIMIT + 1)], 'big.txt');
    const read = t.mock.method(over, 'arrayBuffer');
    pick(over);
    await until(() => list.element('carried-said').textContent !== '', 'the words');
    assert.equal(read.mock.callCount(), 0);
    const at = new list.window.File([new Uint8Array(FILE_LIMIT)], 'limit.txt');
    pick(at);
    await until(
      () => list.element('carried-said').textContent.includes('holds no Quillmoor'),
      'the file read',
    );
  });
});
