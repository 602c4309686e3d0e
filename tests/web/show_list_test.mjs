// The page's list of the characters made here under Node, on the page's own elements in
// happy-dom's window and its storage, with the page's own Asyncified module: each entry drawn
// with its star, its character's first line, its link and its time in the device's zone, newest
// first; the starred ones copied, printed and downloaded as one text; seconds past the integers
// that a number holds kept exact; Clear and the notes of what isn't kept; a drawing that a newer
// one has passed, and a change from another tab. CTest runs it in more than one zone, one of
// them with an offset of no whole hours, so that a time shown in another zone than the device's
// fails.
// Usage: TZ=ZONE node show_list_test.mjs PAGE_MODULE
import assert from 'node:assert/strict';
import { resolveObjectURL } from 'node:buffer';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { setTimeout as pause } from 'node:timers/promises';
import { characterAt } from '../../app/web/character.mjs';
import { KEPT_NOTES, openKeptList } from '../../app/web/kept_list.mjs';
import { showList } from '../../app/web/show_list.mjs';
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
// starred.
function windowKeeping(t, seconds, starred = []) {
  const window = pageWindow(t, ADDRESS);
  const kept = openKeptList(window.localStorage);
  for (const second of seconds) {
    kept.add(second, MADE[second]);
  }
  for (const second of starred) {
    kept.star(second, true);
  }
  return window;
}

// The list shown in the window, once it is first drawn, and its elements by their ids.
async function listOn(window) {
  const element = (id) => window.document.getElementById(id);
  const listing = showList(window, module);
  const drawn = () => element('entries').getAttribute('aria-busy') === 'false';
  await until(drawn, 'the first drawing');
  const stars = () => [...element('entries').children].map((item) => item.children[0]);
  return { window, element, listing, drawn, stars };
}
const listKeeping = (t, seconds, starred) => listOn(windowKeeping(t, seconds, starred));
const settled = (list) => list.window.happyDOM.waitUntilComplete();

// Each entry as it is drawn: its star, the text and target of its link, and its time.
const drawnEntries = (list) =>
  [...list.element('entries').childNodes].map((item) => {
    assert.equal(item.tagName, 'LI');
    assert.deepEqual(
      [...item.childNodes].map((node) => node.tagName ?? node.data),
      ['BUTTON', ' ', 'A', ' ', 'TIME'],
    );
    const [star, link, made] = item.children;
    // The first line in a box of its own, which the style cuts to two lines.
    assert.deepEqual(
      [...link.childNodes].map((node) => node.tagName),
      ['SPAN'],
    );
    return {
      star: [star.type, star.className, star.textContent, star.getAttribute('aria-label')],
      pressed: star.getAttribute('aria-pressed'),
      text: link.textContent,
      href: link.getAttribute('href'),
      made: [made.dateTime, made.textContent],
    };
  });
const entryOf = async (second, starred = false) => ({
  star: ['button', 'star', starred ? '\u2605' : '\u2606', 'Star'],
  pressed: String(starred),
  text: (await characterAt(module, second)).split('\n')[0],
  href: `?second=${second}`,
  // The instant, and the time in short in the device's zone, so that an entry stays two lines
  // tall on a phone.
  made: [
    new Date(MADE[second]).toISOString(),
    new Date(MADE[second]).toLocaleString([], {
      dateStyle: 'short',
      timeStyle: 'short',
      timeZone: ZONE,
    }),
  ],
});

// The starred characters' controls: whether they can act, and the sheet and file they give.
function starredTools({ element }) {
  const download = element('download-starred');
  const file = download.hasAttribute('href') ? resolveObjectURL(download.href) : undefined;
  return {
    copy: !element('copy-starred').disabled,
    print: !element('print-starred').disabled,
    download: download.hidden ? null : download.download,
    sheet: [...element('starred-sheet').children].map((sheet) => [
      sheet.tagName,
      sheet.textContent,
    ]),
    file: file?.type ?? null,
  };
}
const NO_STARRED_TOOLS = { copy: false, print: false, download: null, sheet: [], file: null };
const starredCount = (list) => list.element('starred-sheet').children.length;
const fileText = (list) => resolveObjectURL(list.element('download-starred').href).text();

describe('show_list.mjs', () => {
  test('the first drawing: newest first, each by its star, first line, link and time', async (t) => {
    const list = await listKeeping(t, ['1797854400', '1797854404', '0'], ['1797854404']);
    assert.deepEqual(drawnEntries(list), [
      await entryOf(0),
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
    const download = list.element('download-starred');
    const firstFile = download.href;
    list.stars()[0].click();
    await until(() => list.drawn() && starredCount(list) === 2, 'the star');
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

  test('a character made here goes first, and is drawn at once', async (t) => {
    const list = await listKeeping(t, ['0']);
    list.listing.add('1797854404');
    assert.equal(list.element('entries').getAttribute('aria-busy'), 'true', 'busy while it draws');
    await until(list.drawn, 'the drawing');
    assert.deepEqual(
      drawnEntries(list).map((entry) => entry.href),
      ['?second=1797854404', '?second=0'],
    );
  });

  test('Clear empties the list, the starred too, and says so', async (t) => {
    const list = await listKeeping(t, ['1797854400', '1797854404'], ['1797854404']);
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
    list.element('copy-starred').click();
    await settled(list);
    const starred = [await keptTextOf(0), await keptTextOf(1797854400)].join('\n\n');
    assert.equal(await list.window.navigator.clipboard.readText(), starred);
    assert.equal(list.element('list-said').textContent, 'Copied.');
  });

  test('Print all starred prints the starred sheet alone, until the print ends', async (t) => {
    const list = await listKeeping(t, ['0'], ['0']);
    const print = t.mock.method(list.window, 'print');
    const printing = () => list.window.document.body.classList.contains('printing-starred');
    list.element('print-starred').click();
    assert.deepEqual([print.mock.callCount(), printing()], [1, true]);
    list.window.dispatchEvent(new list.window.Event('afterprint'));
    assert.equal(printing(), false);
  });
});
