// Characters carried to another device, under Node: a link's fragment and the page's text give
// back the seconds and notes that made them, whatever a note holds; junk, repeats, too many,
// long notes, a file cut short, in another encoding or not the page's at all are each left out
// and told, and the rest is read.
// Usage: node carried_test.mjs
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { LAST_SECOND } from '../../app/shared/replay_clock.mjs';
import {
  CARRIED_LIMIT,
  carriedNote,
  entriesOfLink,
  entriesOfText,
  FILE_LIMIT,
  linkOfEntries,
  textOfEntries,
  textOfFile,
} from '../../app/web/carried.mjs';
import { NOTE_LIMIT } from '../../app/web/kept_list.mjs';

const PAGE = 'https://tables.example/quillmoor/';
// Notes that a link and a text must carry as they are.
const ODD_NOTES = [
  'the innkeeper',
  '<img src=x onerror="alert(1)"> & "quotes" \'too\'',
  'a_b~c #hash ?second=1 &c=2 %41 + plus',
  '\u05d1\u05e2\u05dc \u05d4\u05d1\u05d9\u05ea owes 5 gold',
  '\u{1F409}\u{1F3F0}\u200d\u2728',
  'x'.repeat(NOTE_LIMIT),
  '',
];
const entriesWith = (notes) => notes.map((note, at) => ({ second: String(1797854404 + at), note }));
const parts = (link) => new URL(link).hash;

describe('carried links', () => {
  test('a link gives back every second and note, in order, the address kept', () => {
    const entries = [...entriesWith(ODD_NOTES), { second: String(LAST_SECOND), note: 'last' }];
    const link = linkOfEntries(`${PAGE}?second=5#old`, entries);
    assert.ok(link.startsWith(`${PAGE}#c=1797854404_the+innkeeper&c=`), link);
    assert.deepEqual(entriesOfLink(parts(link)), { entries, left: [] });
  });

  test('what a link holds that is not a character is left out and told', () => {
    const many = Array.from({ length: CARRIED_LIMIT + 1 }, (unused, at) => `c=${at}`).join('&');
    const fifty = Array.from({ length: CARRIED_LIMIT }, (unused, at) => `c=${at}`).join('&');
    const long = 'y'.repeat(NOTE_LIMIT + 5);
    for (const [fragment, entries, left] of [
      ['', null],
      ['#second=5', null],
      ['#c=', [], ['unreadable']],
      ['#c=12&c=junk&c=-1&c=01&c=1.5&c=' + (LAST_SECOND + 1n), [['12', '']], ['unreadable']],
      [
        '#c=12&c=7_seven&c=12_twelve&c=7_again',
        [
          ['12', 'twelve'],
          ['7', 'seven'],
        ],
        ['repeated'],
      ],
      [`#c=3_${long}`, [['3', 'y'.repeat(NOTE_LIMIT)]], ['cut']],
      [`#c=4_%20${'x'.repeat(NOTE_LIMIT)}+`, [['4', 'x'.repeat(NOTE_LIMIT)]], []],
      [`#${many}`, [], ['tooMany']],
      [`#${fifty}`, Array.from({ length: CARRIED_LIMIT }, (unused, at) => [`${at}`, '']), []],
      ['#c=9_line%0Abreak', [['9', 'line break']], []],
    ]) {
      const read = entriesOfLink(fragment);
      if (entries === null) {
        assert.equal(read, null, fragment);
        continue;
      }
      const expected = entries.map(([second, note]) => ({ second, note }));
      assert.deepEqual(read, { entries: expected, left }, fragment);
    }
  });
});

describe('carried text', () => {
  const blocksOf = (entries) =>
    entries.map(({ second, note }) => ({
      character: `Line one of ${second}.\nhttps://not.a/link line\n\nAfter a blank.`,
      link: `${PAGE}?second=${second}`,
      note,
    }));

  test("the page's text gives back its seconds and notes, with any line ending", () => {
    const entries = entriesWith(ODD_NOTES);
    const text = textOfEntries(blocksOf(entries));
    assert.match(text, /\?second=1797854404\nNote: the innkeeper\n\nLine one/);
    assert.deepEqual(entriesOfText(text), { entries, left: [] });
    assert.deepEqual(entriesOfText(text.replaceAll('\n', '\r\n')), { entries, left: [] });
  });

  test('a text of pasted links and a carrying link is read; one cut short says so', () => {
    const carrying = linkOfEntries(PAGE, [{ second: '8', note: 'eight' }]);
    const text = `Tonight:\n${PAGE}?second=5\nNote: five\n  ${carrying}  \n\nGoblin ${PAGE}`;
    assert.deepEqual(entriesOfText(text), {
      entries: [
        { second: '5', note: 'five' },
        { second: '8', note: 'eight' },
      ],
      left: ['cutShort'],
    });
    const whole = textOfEntries(blocksOf(entriesWith(['a', 'b'])));
    const cut = whole.slice(0, whole.lastIndexOf('https://tables') + 20);
    assert.deepEqual(entriesOfText(cut), {
      entries: [{ second: '1797854404', note: 'a' }],
      left: ['cutShort'],
    });
  });

  test('every address of the page is read, each character ends at its link or note', () => {
    const whole = textOfEntries(blocksOf(entriesWith(['a', 'b'])));
    const first = ['1797854404', 'a'];
    const both = [first, ['1797854405', 'b']];
    // Cut just past a blank line inside the second character, before its link.
    const inside = whole.slice(0, whole.lastIndexOf('After a blank.'));
    const fifty = linkOfEntries(PAGE, entriesWith(Array(CARRIED_LIMIT).fill('')));
    for (const [text, entries, left] of [
      [
        'http://192.168.1.9:8080/quillmoor.html?second=6\n' +
          'file:///home/gm/quillmoor.html?second=7\nNote: seven',
        [
          ['6', ''],
          ['7', 'seven'],
        ],
        [],
      ],
      [`${PAGE}?second=5`, [['5', '']], []],
      [`${whole}\n\n \t \n`, both, []],
      [inside, [first], ['cutShort']],
      [`${PAGE}?second=5\nGoblin, cut`, [['5', '']], ['cutShort']],
      [`${PAGE}?second=5\n\nGoblin`, [['5', '']], ['cutShort']],
      [`${PAGE}?second=x\nGoblin`, [], ['unreadable']],
      [
        `${PAGE}#c=8_eight&c=junk&c=8\n${PAGE}?second=8`,
        [['8', 'eight']],
        ['unreadable', 'repeated'],
      ],
      [`${fifty}\n${PAGE}?second=5`, [], ['tooMany']],
    ]) {
      const expected = entries.map(([second, note]) => ({ second, note }));
      assert.deepEqual(entriesOfText(text), { entries: expected, left }, text);
    }
  });

  test("a text that is not the page's adds nothing", () => {
    for (const text of ['', 'A shopping list\nmilk\n', 'ftp://x/?second=5', `${PAGE}?second=x`]) {
      assert.deepEqual(entriesOfText(text).entries, [], text);
    }
    assert.deepEqual(entriesOfText('milk').left, ['none']);
  });

  test('a file is read as UTF-8, UTF-16 by its mark, or else as single bytes, and told', () => {
    const text = `H\u00e9 ${PAGE}?second=5\nNote: caf\u00e9 \u{1F409}`;
    const utf8 = new TextEncoder().encode(text);
    // The text in UTF-16 after its mark, in either byte order.
    const utf16 = (littleEndian) => {
      const units = `\ufeff${text}`;
      const bytes = new DataView(new ArrayBuffer(2 * units.length));
      for (let at = 0; at < units.length; ++at) {
        bytes.setUint16(2 * at, units.charCodeAt(at), littleEndian);
      }
      return new Uint8Array(bytes.buffer);
    };
    const single = (latin1) => Uint8Array.from(latin1, (c) => c.charCodeAt(0));
    for (const [bytes, left] of [
      [utf8, []],
      [Uint8Array.from([0xef, 0xbb, 0xbf, ...utf8]), []],
      [utf16(true), []],
      [utf16(false), []],
    ]) {
      assert.deepEqual(textOfFile(bytes), { text, left });
    }
    // Single bytes, some of which begin as a mark of UTF-16 would.
    for (const latin1 of [
      `H\u00e9 ${PAGE}?second=5\nNote: caf\u00e9`,
      '\u00fe\u00f3r',
      '\u00ffes',
      'I\u00feunn',
      'T\u00ffr',
    ]) {
      assert.deepEqual(textOfFile(single(latin1)), { text: latin1, left: ['otherEncoding'] });
    }
    assert.deepEqual(textOfFile(new Uint8Array(FILE_LIMIT + 1)), { text: '', left: ['tooLarge'] });
    assert.equal(textOfFile(new Uint8Array(FILE_LIMIT)).left.length, 0);
  });
});

describe('carried notes', () => {
  test('a person is told how many arrived and each thing left out, once', () => {
    for (const [what, count, left, said] of [
      ['The link', 1, [], 'The link carries one character, starred in the list.'],
      [
        'The link',
        6,
        ['repeated', 'cut'],
        'The link carries 6 characters, starred in the list. Some characters were given more ' +
          `than once, and were added once. Some notes were longer than ${NOTE_LIMIT} ` +
          'characters, and were cut.',
      ],
      [
        'The link',
        0,
        ['unreadable'],
        'The link carries no characters. Some of it could not be read as characters, and was left out.',
      ],
      [
        'The link',
        0,
        ['tooMany'],
        `The link holds more than ${CARRIED_LIMIT} characters, so none was added.`,
      ],
      ['The link', 0, ['none'], 'The link holds no Quillmoor characters, so nothing was added.'],
      [
        'The file',
        0,
        ['tooLarge'],
        'The file is too large to be a list of characters, so nothing was added.',
      ],
      [
        'The file',
        2,
        ['otherEncoding', 'cutShort'],
        'The file carries 2 characters, starred in the list. It was not saved as UTF-8, so its ' +
          'notes may read oddly. Its last character was cut short, and was left out.',
      ],
    ]) {
      assert.equal(carriedNote(what, count, left), said);
    }
  });
});
