// Characters carried to another device with no server: in a link, whose fragment holds each
// character's second and the note beside it, or in the text that the page copies and downloads,
// whose own lines, each character's link and note, it reads back. A second gives a character
// whole, so nothing here holds or reads the program's words. The fragment stays on the device:
// a host never sees the notes.
import { cleanNote, isSecond, NOTE_LIMIT } from './kept_list.mjs';

// How many characters one link or file carries at most: a phone's camera still reads the QR
// code of that many, each with a short note.
export const CARRIED_LIMIT = 50;
// The largest file read for characters; the text of CARRIED_LIMIT of them is a few tens of KB.
export const FILE_LIMIT = 1 << 20;

const KEY = 'c';
const NOTE_LINE = 'Note: ';

// What was left out of what was carried, in words for the person at the table: where nothing
// was added, what follows the thing's name; else a sentence after what was added.
const NOTHING_ADDED = {
  tooMany: `holds more than ${CARRIED_LIMIT} characters, so none was added.`,
  none: 'holds no Quillmoor characters, so nothing was added.',
  tooLarge: 'is too large to be a list of characters, so nothing was added.',
};
const LEFT_OUT = {
  unreadable: 'Some of it could not be read as characters, and was left out.',
  repeated: 'Some characters were given more than once, and were added once.',
  cut: `Some notes were longer than ${NOTE_LIMIT} characters, and were cut.`,
  cutShort: 'Its last character was cut short, and was left out.',
  otherEncoding: 'It was not saved as UTF-8, so its notes may read oddly.',
};

// What a person is told of what was carried, by what (a link, a file): how many arrived, and
// what was left out.
export function carriedNote(what, count, left) {
  const nothing = left.find((kind) => kind in NOTHING_ADDED);
  if (nothing !== undefined) {
    return `${what} ${NOTHING_ADDED[nothing]}`;
  }
  const arrived =
    count === 0
      ? `${what} carries no characters.`
      : `${what} carries ${count === 1 ? 'one character' : `${count} characters`}, starred in the list.`;
  return [arrived, ...left.map((kind) => LEFT_OUT[kind])].join(' ');
}

// The link to the page that carries the entries, each {second, note}.
export function linkOfEntries(page, entries) {
  const fragment = new URLSearchParams();
  for (const { second, note } of entries) {
    fragment.append(KEY, note ? `${second}_${note}` : second);
  }
  const link = new URL(page);
  link.search = '';
  link.hash = fragment.toString();
  return link.href;
}

// The entries that a list of given ones makes, each {second, note}, with what was left out.
function entriesOfGiven(given) {
  if (given.length > CARRIED_LIMIT) {
    return { entries: [], left: ['tooMany'] };
  }
  const left = new Set();
  const entries = [];
  for (const { second, note } of given) {
    if (!isSecond(second)) {
      left.add('unreadable');
      continue;
    }
    const clean = cleanNote(note);
    if (Array.from(note.trim()).length > NOTE_LIMIT) {
      left.add('cut');
    }
    const earlier = entries.find((entry) => entry.second === second);
    if (earlier === undefined) {
      entries.push({ second, note: clean });
    } else {
      left.add('repeated');
      earlier.note ||= clean;
    }
  }
  return { entries, left: [...left] };
}

// What a link's fragment, as location.hash gives it, carries: each {second, note} as it stands,
// or null where it carries none.
function givenOfFragment(fragment) {
  const given = new URLSearchParams(fragment.slice(1)).getAll(KEY);
  if (given.length === 0) {
    return null;
  }
  return given.map((part) => {
    const [second, ...note] = part.split('_');
    return { second, note: note.join('_') };
  });
}

// The entries that a link's fragment carries ({entries, left}, left naming what was left out), or
// null where it carries none.
export function entriesOfLink(fragment) {
  const given = givenOfFragment(fragment);
  return given === null ? null : entriesOfGiven(given);
}

// The text of characters, each {character, link, note}: the character as the program printed
// it, its link on a line of its own, and the note on the next, set apart from the program's
// lines by its word.
export function textOfEntries(blocks) {
  return blocks
    .map(({ character, link, note }) =>
      [character, link, ...(note ? [`${NOTE_LINE}${note}`] : [])].join('\n'),
    )
    .join('\n\n');
}

const PROTOCOLS = ['http:', 'https:', 'file:'];

// The web or file address that a line is, or null.
function addressOf(line) {
  try {
    const address = new URL(line);
    return PROTOCOLS.includes(address.protocol) ? address : null;
  } catch {
    return null;
  }
}

// The entries that a text carries, as textOfEntries writes it or a person pasted links into it:
// each replay link's second and the note on the line after it, and every entry of a carrying
// link, all within one CARRIED_LIMIT. A line that is not blank after the last of these is what is
// left of a character whose link was cut off.
export function entriesOfText(text) {
  const lines = text.split(/\r\n|\r|\n/);
  const given = [];
  // The line that ends the last character read: its link, or the note after it.
  let end;
  lines.forEach((line, at) => {
    const address = addressOf(line);
    const carried = address === null ? null : givenOfFragment(address.hash);
    const seconds = address?.searchParams.getAll('second') ?? [];
    if (carried !== null) {
      given.push(...carried);
      end = at;
    } else if (seconds.length === 1) {
      const next = lines[at + 1];
      const noted = next?.startsWith(NOTE_LINE);
      given.push({ second: seconds[0], note: noted ? next.slice(NOTE_LINE.length) : '' });
      end = noted ? at + 1 : at;
    }
  });
  if (given.length === 0) {
    return { entries: [], left: ['none'] };
  }
  const read = entriesOfGiven(given);
  const cutShort =
    read.entries.length > 0 && lines.slice(end + 1).some((line) => line.trim() !== '');
  return { entries: read.entries, left: cutShort ? [...read.left, 'cutShort'] : read.left };
}

// The text of a file's bytes: UTF-8 as the page saves it, or UTF-16 by its mark, or else the
// single-byte encoding that the program's own text is in.
export function textOfFile(bytes) {
  if (bytes.length > FILE_LIMIT) {
    return { text: '', left: ['tooLarge'] };
  }
  const utf16 =
    bytes[0] === 0xff && bytes[1] === 0xfe
      ? 'utf-16le'
      : bytes[0] === 0xfe && bytes[1] === 0xff
        ? 'utf-16be'
        : null;
  if (utf16 !== null) {
    return { text: new TextDecoder(utf16).decode(bytes), left: [] };
  }
  try {
    return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), left: [] };
  } catch {
    return { text: new TextDecoder('windows-1252').decode(bytes), left: ['otherEncoding'] };
  }
}
