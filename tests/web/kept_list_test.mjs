// The page's list of kept characters under Node, on happy-dom's storage and on storage that
// fails on purpose: seconds newest first, each once, where and when it was first shown, whether
// from a link, and exact past the integers that a number holds; starred ones kept past the limit
// and past Clear; every change kept at once, in a form that the last release reads; entries with
// a field that can't be read kept for their second; and storage that refuses, fills up or holds
// what this release can't read, with the list lasting the session and nothing else lost.
// Usage: node kept_list_test.mjs
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Storage } from 'happy-dom';
import { LAST_SECOND } from '../../app/shared/replay_clock.mjs';
import {
  cleanNote,
  KEPT_LIMIT,
  KEPT_NOTES,
  NOTE_LIMIT,
  openKeptList,
} from '../../app/web/kept_list.mjs';
import { failingStorage } from './stand_ins.mjs';

// The storage format's one key, which every release reads.
const KEY = 'quillmoor.kept';

// Storage holding TEXT under the list's key, failing as asked (failingStorage), with peek() to
// read what it holds past any refusal.
function storageHolding(text, failures) {
  const storage = failingStorage(failures);
  if (text !== undefined) {
    storage.held.setItem(KEY, text);
  }
  return Object.assign(storage, { peek: () => storage.held.getItem(KEY) });
}

// The list's text in storage, of entries as storage holds them.
const stored = (list) => JSON.stringify({ version: 1, entries: list });
// An entry as version 1 first stored it, and as the list gives it.
const v1 = (second, made = 1000, starred = false) => ({ second, made, starred });
const entry = (second, made = 1000, starred = false, fromLink = false, note = '') => ({
  second,
  made,
  starred,
  fromLink,
  note,
});
const seconds = (list) => list.entries().map((kept) => kept.second);

// Whether the last release reads an entry: it drops one whose second or time it can't read, and
// passes over a field that it doesn't know.
const lastReleaseReads = (kept) =>
  typeof kept?.second == 'string' &&
  /^(0|[1-9]\d*)$/.test(kept.second) &&
  BigInt(kept.second) <= LAST_SECOND &&
  Number.isSafeInteger(kept.made) &&
  kept.made >= 0;

describe('kept_list main paths', () => {
  test('each new second goes first; one shown again keeps its place, time, star and link', () => {
    const list = openKeptList(new Storage());
    list.add('1', 10);
    list.add(2n, 20, true);
    list.add('3', 30);
    list.star('1', true);
    list.add('1', 40);
    list.add('3', 50, true);
    list.add('2', 60);
    assert.deepEqual(list.entries(), [
      entry('3', 30),
      entry('2', 20, false, true),
      entry('1', 10, true),
    ]);
    assert.equal(list.note, '');
  });

  test('it is stored as version 1, which the last release reads, the link beside', () => {
    const storage = new Storage();
    const list = openKeptList(storage);
    list.add('1', 10);
    list.add('2', 20, true);
    list.star('1', true);
    assert.equal(
      storage.getItem(KEY),
      '{"version":1,"entries":[{"second":"2","made":20,"starred":false,"fromLink":true},' +
        '{"second":"1","made":10,"starred":true}]}',
    );
    assert.ok(JSON.parse(storage.getItem(KEY)).entries.every(lastReleaseReads));
    // And the last release's list is read as it wrote it.
    storage.setItem(KEY, stored([v1('4', 40, true), v1('3', 30)]));
    assert.deepEqual(openKeptList(storage).entries(), [entry('4', 40, true), entry('3', 30)]);
  });

  test('past its 50 only unstarred ones fall off the end, and only when one is added', () => {
    assert.equal(KEPT_LIMIT, 50);
    const list = openKeptList(new Storage());
    // The seconds from one down to another, as the list gives them, newest first.
    const down = (from, to) =>
      Array.from({ length: from - to + 1 }, (unused, at) => `${from - at}`);
    for (let second = 1; second <= KEPT_LIMIT; ++second) {
      list.add(String(second), 10);
    }
    assert.deepEqual(seconds(list), down(KEPT_LIMIT, 1));
    list.add('2', 10);
    assert.deepEqual(seconds(list), down(KEPT_LIMIT, 1), 'one shown again pushes none off');
    list.star('1', true);
    list.add('51', 10);
    list.add('52', 10);
    assert.deepEqual(seconds(list), [...down(52, 3), '1']);
    list.star('1', false);
    assert.deepEqual(seconds(list), [...down(52, 3), '1']);
    list.add('53', 10);
    assert.deepEqual(seconds(list), down(53, 4));
  });

  test('seconds past the integers that a number holds stay exact, each starred alone', () => {
    // 2^53 and the second after it, which a number can't tell apart.
    const storage = new Storage();
    const list = openKeptList(storage);
    list.add(9007199254740992n, 10);
    list.add('9007199254740993', 20);
    list.star('9007199254740993', true);
    list.star(9007199254740992n, true);
    list.star('9007199254740992', false);
    const kept = [entry('9007199254740993', 20, true), entry('9007199254740992', 10)];
    assert.deepEqual(list.entries(), kept);
    assert.equal(
      storage.getItem(KEY),
      stored([v1('9007199254740993', 20, true), v1('9007199254740992', 10)]),
    );
    assert.deepEqual(openKeptList(storage).entries(), kept);
  });

  test('a star is set and taken off, and a second not in the list changes nothing', () => {
    const list = openKeptList(new Storage());
    list.add('7', 10);
    list.star('7', true);
    assert.equal(list.entries()[0].starred, true);
    list.star(8n, true);
    list.star(7n, false);
    assert.deepEqual(list.entries(), [entry('7', 10)]);
  });

  test('every change is kept at once, whole, and read again by the next page', () => {
    const storage = new Storage();
    const list = openKeptList(storage);
    list.add(LAST_SECOND, 1_700_000_000_000);
    assert.equal(storage.getItem(KEY), stored([v1('9223372036854775807', 1_700_000_000_000)]));
    list.add('0', 5);
    list.star('0', true);
    const again = openKeptList(storage);
    assert.deepEqual(again.entries(), list.entries());
    assert.deepEqual(seconds(again), ['0', LAST_SECOND.toString()]);
    assert.equal(again.note, '');
  });

  test('clear leaves the starred alone, for the next page as well, and then none', () => {
    const storage = new Storage();
    const list = openKeptList(storage);
    for (const second of ['1', '2', '3', '4']) {
      list.add(second, 10);
    }
    list.star('3', true);
    list.star('1', true);
    list.clear();
    const starred = [entry('3', 10, true), entry('1', 10, true)];
    assert.deepEqual(list.entries(), starred);
    assert.equal(list.note, '');
    assert.deepEqual(openKeptList(storage).entries(), starred);
    list.star('3', false);
    list.star('1', false);
    list.clear();
    assert.deepEqual(openKeptList(storage).entries(), []);
  });

  test('a second or a time that is none is refused, and the list stays as it was', () => {
    const storage = new Storage();
    const list = openKeptList(storage);
    list.add('1', 10);
    const cases = [
      [-1n, 10],
      [LAST_SECOND + 1n, 10],
      ['12a', 10],
      ['', 10],
      ['1', undefined],
      ['1', -1],
      ['1', 1.5],
    ];
    // The error names what was refused, for the console of the page that passed it.
    const naming = (second, made) => (error) =>
      error instanceof RangeError &&
      error.message.includes(String(second)) &&
      error.message.includes(String(made));
    for (const [second, made] of cases) {
      assert.throws(() => list.add(second, made), naming(second, made), `${second}, ${made}`);
    }
    assert.equal(storage.getItem(KEY), stored([v1('1', 10)]));
  });

  test("two tabs on one storage keep each other's characters, and the browser's clearing", () => {
    const storage = new Storage();
    const first = openKeptList(storage);
    const second = openKeptList(storage);
    first.add('1', 10);
    second.add('2', 20);
    first.add('3', 30);
    second.add('1', 40, true);
    assert.deepEqual(openKeptList(storage).entries(), [
      entry('3', 30),
      entry('2', 20),
      entry('1', 10),
    ]);
    assert.deepEqual(seconds(second), ['3', '2', '1']);
    storage.removeItem(KEY);
    first.add('4', 40);
    assert.deepEqual(seconds(second), ['4']);
  });
});

describe('kept_list notes and carried characters', () => {
  test('a note is kept as text on one line, cut at its limit between characters', () => {
    assert.equal(NOTE_LIMIT, 200);
    const long = '\u{1F409}'.repeat(NOTE_LIMIT + 1);
    for (const [given, kept] of [
      ['the innkeeper', 'the innkeeper'],
      ['  <b onclick="x()">owes</b> "5" gold  ', '<b onclick="x()">owes</b> "5" gold'],
      ['line\none\r\ttwo\u2028three\u0085', 'line one two three'],
      [
        '\u05d1\u05e2\u05dc \u05d4\u05d1\u05d9\u05ea',
        '\u05d1\u05e2\u05dc \u05d4\u05d1\u05d9\u05ea',
      ],
      [long, '\u{1F409}'.repeat(NOTE_LIMIT)],
      [`${'a'.repeat(NOTE_LIMIT - 1)} b`, 'a'.repeat(NOTE_LIMIT - 1)],
      [`  ${'a'.repeat(NOTE_LIMIT)}`, 'a'.repeat(NOTE_LIMIT)],
    ]) {
      assert.equal(cleanNote(given), kept, JSON.stringify(given));
    }
    const storage = new Storage();
    const list = openKeptList(storage);
    list.add('1', 10);
    list.add('2', 20);
    list.annotate('1', 'line\nbreak');
    list.annotate('3', 'nobody');
    assert.deepEqual(openKeptList(storage).entries(), [
      entry('2', 20),
      entry('1', 10, false, false, 'line break'),
    ]);
    list.annotate('1', '');
    assert.equal(JSON.parse(storage.getItem(KEY)).entries[1].note, undefined);
  });

  test('a stored note that is not text is none, and its entry is kept', () => {
    const storage = storageHolding(
      stored([
        { ...v1('2', 20), note: 7 },
        { ...v1('1', 10), note: `x\ny${'z'.repeat(300)}` },
      ]),
    );
    const list = openKeptList(storage);
    assert.deepEqual(list.entries(), [
      entry('2', 20),
      entry('1', 10, false, false, `x y${'z'.repeat(NOTE_LIMIT - 3)}`),
    ]);
    assert.equal(list.note, '');
  });

  test('carried characters arrive first and starred, from a link, and push nothing off', () => {
    const storage = new Storage();
    const list = openKeptList(storage);
    for (let second = 1; second <= KEPT_LIMIT; ++second) {
      list.add(String(second), second);
    }
    list.annotate('2', 'mine');
    list.carry(
      [
        { second: '100', note: 'the innkeeper' },
        { second: '2', note: 'theirs' },
        { second: '3', note: 'theirs too' },
        { second: '101', note: '' },
      ],
      500,
    );
    const entries = list.entries();
    assert.equal(list.note, '');
    assert.deepEqual(openKeptList(storage).entries(), entries);
    assert.equal(entries.length, KEPT_LIMIT + 2);
    assert.deepEqual(entries.slice(0, 2), [
      entry('100', 500, true, true, 'the innkeeper'),
      entry('101', 500, true, true),
    ]);
    assert.deepEqual(entries.slice(-3), [
      entry('3', 3, true, false, 'theirs too'),
      entry('2', 2, true, false, 'mine'),
      entry('1', 1),
    ]);
    list.carry([{ second: '100', note: 'again' }], 600);
    assert.deepEqual(openKeptList(storage).entries(), entries, 'carried again, nothing changes');
    list.add('102', 700);
    assert.deepEqual(seconds(list).slice(0, 3), ['102', '100', '101']);
    assert.equal(list.entries().length, KEPT_LIMIT + 3, 'the starred take no room from the rest');
  });
});

describe('kept_list faults', () => {
  // A note of '' says that everything is kept, so each fault's note must say something its own.
  test('each note says something of its own', () => {
    const notes = Object.values(KEPT_NOTES);
    assert.ok(notes.every((note) => note.trim() !== ''));
    assert.equal(new Set(notes).size, notes.length);
  });

  const written = stored([v1('1', 10)]);
  const newer = JSON.stringify({ version: 2, entries: [{ second: '1', at: 10 }] });
  // Entries whose second can't be read, which the list leaves out.
  const unreadEntries = [
    v1('9223372036854775808'),
    v1('-1'),
    v1('1e3'),
    v1('007'),
    v1(' 7'),
    { second: 7, made: 1000, starred: false },
    { made: 1000, starred: true },
    null,
    'text',
  ];
  // Entries whose second is read, beside a field that isn't: stored, and as the list keeps them.
  const badFields = [
    [{ second: '8', starred: true }, entry('8', null, true)],
    [v1('9', '1000', true), entry('9', null, true)],
    [v1('10', -1), entry('10', null)],
    [v1('11', 1.5), entry('11', null)],
    [{ ...v1('12', 12), fromLink: 'yes' }, entry('12', 12)],
    [{ ...v1('13', 13), fromLink: true }, entry('13', 13, false, true)],
    [v1('0', 1, 'yes'), entry('0', 1)],
  ];
  // Each row: the storage, the characters and the note that the page opens with, and whether a
  // change then reaches storage (the list read back) or leaves it as it was (the same text).
  const cases = [
    { name: 'no storage', storage: null, entries: [], note: KEPT_NOTES.unavailable },
    { name: 'undefined storage', storage: undefined, entries: [], note: KEPT_NOTES.unavailable },
    {
      name: 'getItem refused',
      storage: storageHolding(written, { refuseReads: true }),
      entries: [],
      note: KEPT_NOTES.unavailable,
      untouched: written,
    },
    { name: 'nothing kept yet', storage: storageHolding(), entries: [], note: '', saves: true },
    {
      name: 'setItem refused every time',
      storage: storageHolding(written, { refusedWrites: Infinity }),
      entries: [entry('1', 10)],
      note: '',
      untouched: written,
      noteAfterChange: KEPT_NOTES.unsaved,
    },
    {
      name: 'a newer version',
      storage: storageHolding(newer),
      entries: [],
      note: KEPT_NOTES.otherVersion,
      untouched: newer,
    },
    {
      name: 'a version that is text',
      storage: storageHolding('{"version":"1","entries":[]}'),
      entries: [],
      note: KEPT_NOTES.otherVersion,
      untouched: '{"version":"1","entries":[]}',
    },
    ...['{"version":1,', '', '42', 'null', '"text"', '[]', '{"version":1,"entries":{}}'].map(
      (text) => ({
        name: `broken: ${JSON.stringify(text)}`,
        storage: storageHolding(text),
        entries: [],
        note: KEPT_NOTES.unreadable,
        saves: true,
      }),
    ),
    {
      name: 'bad entries among good ones',
      storage: storageHolding(
        stored([
          v1('3', 30, true),
          ...unreadEntries,
          v1('2', 20),
          v1('3', 5),
          v1(LAST_SECOND.toString(), 0),
        ]),
      ),
      entries: [entry('3', 30, true), entry('2', 20), entry(LAST_SECOND.toString(), 0)],
      note: KEPT_NOTES.unreadable,
      saves: true,
    },
    {
      name: 'good seconds beside bad fields',
      storage: storageHolding(stored(badFields.map(([kept]) => kept))),
      entries: badFields.map(([, kept]) => kept),
      note: '',
      saves: true,
    },
  ];

  for (const row of cases) {
    test(row.name, () => {
      const before = row.storage?.peek();
      const list = openKeptList(row.storage);
      assert.deepEqual(list.entries(), row.entries);
      assert.equal(list.note, row.note);
      assert.equal(row.storage?.peek(), before, 'opening writes nothing');

      // The page runs on with the list in memory.
      list.add('5', 50);
      assert.deepEqual(list.entries(), [entry('5', 50), ...row.entries]);
      assert.equal(list.note, row.noteAfterChange ?? row.note);
      if (row.saves) {
        assert.deepEqual(openKeptList(row.storage).entries(), list.entries());
      }
      if (row.untouched !== undefined) {
        assert.equal(row.storage.peek(), row.untouched);
      }
    });
  }

  test('a quota that refuses one change keeps the list, and the next change keeps it all', () => {
    const storage = storageHolding(undefined, { refusedWrites: 1 });
    const list = openKeptList(storage);
    list.add('1', 10);
    assert.equal(list.note, KEPT_NOTES.unsaved);
    assert.equal(storage.getItem(KEY), null);
    assert.deepEqual(seconds(list), ['1']);
    list.add('2', 20);
    assert.equal(list.note, '');
    assert.deepEqual(seconds(openKeptList(storage)), ['2', '1']);
  });

  test('a newer version written by another tab is left as it is, the list kept in memory', () => {
    const storage = new Storage();
    const list = openKeptList(storage);
    list.add('1', 10);
    const newer = JSON.stringify({ version: 2 });
    storage.setItem(KEY, newer);
    list.add('2', 20);
    assert.deepEqual(seconds(list), ['2', '1']);
    assert.equal(list.note, KEPT_NOTES.otherVersion);
    assert.equal(storage.getItem(KEY), newer);
  });
});
