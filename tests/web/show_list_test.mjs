// The page's list of the characters made here under Node, on stand-ins for its elements, its
// window and its storage, with the page's own Asyncified module: each entry drawn with its star,
// its character's first line, its link and its time, newest first; the starred ones copied,
// printed and downloaded as one text; Clear and the notes of what isn't kept; a drawing that a
// newer one has passed, and a change from another tab.
// Usage: node show_list_test.mjs PAGE_MODULE
import assert from 'node:assert/strict';
import { resolveObjectURL } from 'node:buffer';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { setTimeout as pause } from 'node:timers/promises';
import { heldNanoseconds } from '../../app/shared/replay_clock.mjs';
import { characterOf } from '../../app/web/character.mjs';
import { KEPT_NOTES, openKeptList } from '../../app/web/kept_list.mjs';
import { showList } from '../../app/web/show_list.mjs';
import { runProgram } from '../../app/web/wasi.mjs';
import {
  pageDocument,
  standInGlobals,
  standInStorage,
  standInWindow,
  until,
} from './stand_ins.mjs';

standInGlobals();
const module = new WebAssembly.Module(readFileSync(process.argv[2]));
const ADDRESS = 'https://quillmoor.test/play/?second=1';
// Three seconds, and when each was made: 2026-12-21 12:00:00, 2026-12-21 12:00:04, and the epoch.
const MADE = { 1797854400: 1797854400500, 1797854404: 1797854404500, 0: 1797854410000 };
// What a screen reader hears of a control, a moment after it acts.
const SAID_AFTER_MS = 100;

// The character that the program prints at a second.
async function characterAt(second) {
  const decoder = new TextDecoder('windows-1252');
  let printed = '';
  await runProgram(module, {
    clockNanoseconds: () => heldNanoseconds(second),
    write: (bytes) => {
      printed += decoder.decode(bytes, { stream: true });
    },
    hasInput: () => true,
    read: () => new Uint8Array(0),
    waitForInput: async () => {},
  });
  return characterOf(printed);
}
const keptTextOf = async (second) =>
  `${await characterAt(second)}\nhttps://quillmoor.test/play/?second=${second}`;

// Storage that keeps the seconds, made in order, with the starred ones starred.
function storageOf(seconds, starred = []) {
  const storage = standInStorage();
  const kept = openKeptList(storage);
  for (const second of seconds) {
    kept.add(second, MADE[second]);
  }
  for (const second of starred) {
    kept.star(second, true);
  }
  return storage;
}

// The list shown on the page's elements, in a window with the storage, once it is first drawn.
async function listOn(window) {
  const document = window.document;
  const element = (id) => document.getElementById(id);
  const elements = {
    entries: element('entries'),
    note: element('list-note'),
    copyStarred: element('copy-starred'),
    printStarred: element('print-starred'),
    download: element('download-starred'),
    clear: element('clear'),
    said: element('list-said'),
    starredSheet: element('starred-sheet'),
  };
  const listing = showList(window, module, elements);
  const drawn = () => elements.entries.getAttribute('aria-busy') === 'false';
  await until(drawn, 'the first drawing');
  return { ...elements, listing, drawn };
}
const showListWith = (storage, more = {}) =>
  listOn(standInWindow(pageDocument(ADDRESS), { localStorage: storage, ...more }));

// Each entry as it is drawn: its star, the text and target of its link, and its time.
const drawnEntries = (entries) =>
  entries.childNodes.map((item) => {
    assert.equal(item.tagName, 'LI');
    assert.deepEqual(
      item.childNodes.map((node) => (typeof node === 'string' ? node : node.tagName)),
      ['BUTTON', ' ', 'A', ' ', 'TIME'],
    );
    const [star, link, made] = item.children;
    // The first line in a box of its own, which the style cuts to two lines.
    assert.deepEqual(
      link.childNodes.map((node) => node.tagName),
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
  text: (await characterAt(second)).split('\n')[0],
  href: `?second=${second}`,
  // The time in short, so that an entry stays two lines tall on a phone.
  made: [
    new Date(MADE[second]).toISOString(),
    new Date(MADE[second]).toLocaleString([], { dateStyle: 'short', timeStyle: 'short' }),
  ],
});

// The starred characters' controls: whether they can act, and the sheet and file they give.
function starredTools({ copyStarred, printStarred, download, starredSheet }) {
  const file = download.hasAttribute('href') ? resolveObjectURL(download.href) : undefined;
  return {
    copy: !copyStarred.disabled,
    print: !printStarred.disabled,
    download: download.hidden ? null : download.download,
    sheet: starredSheet.children.map((sheet) => [sheet.tagName, sheet.textContent]),
    file: file?.type ?? null,
  };
}

describe('show_list.mjs', () => {
  test('the first drawing: newest first, each by its star, first line, link and time', async () => {
    const list = await showListWith(storageOf(['1797854400', '1797854404', '0'], ['1797854404']));
    assert.deepEqual(drawnEntries(list.entries), [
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
    const file = resolveObjectURL(list.download.href);
    assert.equal(await file.text(), await keptTextOf(1797854404));
    assert.equal(list.note.hidden, true);
  });

  test('a star keeps a character, and the starred ones make one text; the last unstarred, none', async () => {
    const list = await showListWith(storageOf(['1797854400', '1797854404'], ['1797854400']));
    const firstFile = list.download.href;
    list.entries.children[0].children[0].click();
    await until(() => list.drawn() && list.starredSheet.children.length === 2, 'the star');
    assert.deepEqual(drawnEntries(list.entries), [
      await entryOf(1797854404, true),
      await entryOf(1797854400, true),
    ]);
    const both = [await keptTextOf(1797854404), await keptTextOf(1797854400)];
    assert.deepEqual(
      starredTools(list).sheet,
      both.map((text) => ['PRE', text]),
    );
    assert.equal(await resolveObjectURL(list.download.href).text(), both.join('\n\n'));
    assert.equal(resolveObjectURL(firstFile), undefined, 'the last file is let go');
    const bothFile = list.download.href;

    for (const at of [0, 1]) {
      list.entries.children[at].children[0].click();
      await until(() => list.drawn() && list.starredSheet.children.length === 1 - at, 'a star');
    }
    assert.deepEqual(starredTools(list), {
      copy: false,
      print: false,
      download: null,
      sheet: [],
      file: null,
    });
    assert.equal(list.download.hasAttribute('href'), false);
    assert.equal(resolveObjectURL(bothFile), undefined, 'the last file is let go');
  });

  test('a pressed star keeps the focus as the list draws again, and no other star takes it', async () => {
    const window = standInWindow(pageDocument(ADDRESS), {
      localStorage: storageOf(['1797854400', '1797854404', '0']),
    });
    const list = await listOn(window);
    const stars = () => list.entries.children.map((item) => item.children[0]);
    stars()[1].click();
    await until(list.drawn, 'the star');
    assert.deepEqual(
      stars().map((star) => [star.getAttribute('aria-pressed'), star.did]),
      [
        ['false', []],
        ['true', [['focus', undefined]]],
        ['false', []],
      ],
    );
    assert.equal(window.document.activeElement, stars()[1]);
    // A drawing that no star asked for moves the focus nowhere.
    window.dispatchEvent(new Event('storage'));
    await until(list.drawn, 'the drawing');
    assert.deepEqual(
      stars().map((star) => star.did),
      [[], [], []],
    );
  });

  test('a character made here goes first, and is drawn at once', async () => {
    const list = await showListWith(storageOf(['0']));
    list.listing.add('1797854404');
    assert.equal(list.entries.getAttribute('aria-busy'), 'true', 'busy while it draws');
    await until(list.drawn, 'the drawing');
    assert.deepEqual(
      drawnEntries(list.entries).map((entry) => entry.href),
      ['?second=1797854404', '?second=0'],
    );
  });

  test('Clear empties the list, the starred too, and says so', async () => {
    const storage = storageOf(['1797854400', '1797854404'], ['1797854404']);
    const list = await showListWith(storage);
    list.clear.click();
    await until(list.drawn, 'the drawing');
    assert.deepEqual(list.entries.children, []);
    assert.deepEqual(openKeptList(storage).entries(), []);
    assert.deepEqual(starredTools(list), {
      copy: false,
      print: false,
      download: null,
      sheet: [],
      file: null,
    });
    await pause(SAID_AFTER_MS);
    assert.equal(list.said.textContent, 'The list is empty.');
  });

  test('a drawing that a newer one has passed leaves the page alone', async () => {
    const list = await showListWith(storageOf([]));
    // The first drawing waits a turn before its entry; Clear draws the empty list at once.
    list.listing.add('1797854404');
    list.clear.click();
    await pause(SAID_AFTER_MS);
    assert.deepEqual(list.entries.children, []);
    assert.equal(list.drawn(), true);
  });

  test("another tab's change is drawn", async () => {
    const storage = storageOf(['0']);
    const window = standInWindow(pageDocument(ADDRESS), { localStorage: storage });
    const list = await listOn(window);
    openKeptList(storage).add('1797854400', MADE[1797854400]);
    window.dispatchEvent(new Event('storage'));
    await until(() => list.drawn() && list.entries.children.length === 2, 'the drawing');
    assert.deepEqual(drawnEntries(list.entries), [await entryOf(1797854400), await entryOf(0)]);
  });

  test('each character is replayed once, however often the list is drawn', async (t) => {
    const instances = t.mock.method(WebAssembly, 'Instance');
    const list = await showListWith(storageOf(['1797854400', '0']));
    list.listing.add('1797854400');
    await until(list.drawn, 'the drawing');
    list.listing.add('1797854404');
    await until(list.drawn, 'the drawing');
    assert.equal(instances.mock.callCount(), 3);
  });

  test("the note says what the list can't keep, and is hidden where it keeps all", async () => {
    const refused = {
      get localStorage() {
        throw new DOMException('The operation is insecure.', 'SecurityError');
      },
    };
    const otherVersion = standInStorage();
    otherVersion.setItem('quillmoor.kept', '{"version":2}');
    for (const [what, more, note] of [
      ['refused', refused, KEPT_NOTES.unavailable],
      ['of another version', { localStorage: otherVersion }, KEPT_NOTES.otherVersion],
    ]) {
      const list = await listOn(standInWindow(pageDocument(ADDRESS), more));
      assert.deepEqual([list.note.hidden, list.note.textContent], [false, note], what);
      // The list still lasts the session.
      list.listing.add('0');
      await until(list.drawn, 'the drawing');
      assert.equal(list.entries.children.length, 1, what);
    }
  });

  test('Copy all starred copies the starred text, and says so', async () => {
    const copied = [];
    Object.defineProperty(navigator, 'clipboard', {
      value: { writeText: async (text) => copied.push(text) },
      configurable: true,
    });
    try {
      const list = await showListWith(storageOf(['1797854400', '0'], ['1797854400', '0']));
      list.copyStarred.click();
      await pause(SAID_AFTER_MS);
      assert.deepEqual(copied, [[await keptTextOf(0), await keptTextOf(1797854400)].join('\n\n')]);
      assert.equal(list.said.textContent, 'Copied.');
    } finally {
      delete navigator.clipboard;
    }
  });

  test('Print all starred prints the starred sheet alone, until the print ends', async () => {
    const window = standInWindow(pageDocument(ADDRESS), {
      localStorage: storageOf(['0'], ['0']),
    });
    const list = await listOn(window);
    const printing = () => window.document.body.classList.contains('printing-starred');
    list.printStarred.click();
    assert.deepEqual([window.printed, printing()], [1, true]);
    window.dispatchEvent(new Event('afterprint'));
    assert.equal(printing(), false);
  });
});
