// The page's list of the characters shown on this device, newest first, each kept once with the
// time it was first shown, whether a link brought it, and the person's own note. A second gives a character whole (the
// program is seeded by it, and ?second=N replays it), so the list keeps seconds and never the
// program's text. It takes its storage, the page's localStorage, as a parameter. Where the
// browser refuses storage, or holds a list that this release can't read, the list lasts the
// session and its note says what isn't kept; nothing else is lost.
import { LAST_SECOND } from '../shared/replay_clock.mjs';

const KEY = 'quillmoor.kept';
const VERSION = 1;

// What the list can't keep, in words for the person at the table; the note is '' where it keeps
// everything.
export const KEPT_NOTES = {
  unavailable: 'This browser keeps nothing here, so the list lasts until the page closes.',
  otherVersion:
    'Another version of Quillmoor keeps its list here, so this one lasts until the page closes.',
  unsaved:
    'The browser would not keep the last change to the list, so it lasts until the page closes.',
  unreadable: 'Some characters kept here could not be read, so the list leaves them out.',
};

// Seconds are decimal text, since they run past the integers that a number holds exactly, and
// spelt one way only, so that no second is kept twice.
export const isSecond = (second) =>
  typeof second == 'string' && /^(0|[1-9]\d*)$/.test(second) && BigInt(second) <= LAST_SECOND;
// A time in milliseconds since the epoch.
const isTime = (made) => Number.isSafeInteger(made) && made >= 0;

// How many characters a note holds at most: a word or two for the table, which a link and a QR
// code carry with the rest.
export const NOTE_LIMIT = 200;

// A note as the list keeps it: one line, as the text that the page copies holds it, with no
// control characters, cut at NOTE_LIMIT characters, never inside one. Anything else is the
// person's own text, shown as text.
export function cleanNote(text) {
  const line = String(text)
    .replace(/[\p{Cc}\u2028\u2029]+/gu, ' ')
    .trim();
  return Array.from(line).slice(0, NOTE_LIMIT).join('').trim();
}

// An entry as version 1 stores it, which the last release reads too: its second, its time, its
// star, and fromLink and note, fields that the last release passes over, only where they are
// set. A time that couldn't be read is left out.
const storedEntry = ({ second, made, starred, fromLink, note }) => ({
  second,
  made: made ?? undefined,
  starred,
  fromLink: fromLink || undefined,
  note: note || undefined,
});

// How many of the newest unstarred characters the list keeps; every starred one stays besides.
export const KEPT_LIMIT = 50;

// The list on storage: the newest KEPT_LIMIT unstarred characters, and every starred one. Each
// entry is {second, made, starred, fromLink, note}, made null where storage held no time to read.
export function openKeptList(storage) {
  let list = [];
  // Whether changes go to storage; once not, the list lasts the session.
  let kept = true;
  let readNote = '';
  let saveNote = '';

  // Takes the list that storage holds, which another tab of the page may have changed. A list
  // that can't be read leaves the one in memory as it is.
  const read = () => {
    let text;
    try {
      text = storage.getItem(KEY);
    } catch {
      // No storage, or one that the browser refuses, as some private windows do.
      kept = false;
      readNote = KEPT_NOTES.unavailable;
      return;
    }
    if (text === null) {
      list = [];
      return;
    }
    let stored;
    try {
      stored = JSON.parse(text);
    } catch {}
    const isObject = typeof stored == 'object' && stored !== null && !Array.isArray(stored);
    if (isObject && stored.version !== VERSION) {
      // A newer release's list, most likely: it stays as it is, for that release to read.
      kept = false;
      readNote = KEPT_NOTES.otherVersion;
    } else if (isObject && Array.isArray(stored.entries)) {
      // The second is the character, so an entry goes with it; a field beside it that can't be
      // read is taken as unknown, or not set.
      const seen = new Set();
      list = stored.entries
        .filter(
          (entry) => isSecond(entry?.second) && !seen.has(entry.second) && seen.add(entry.second),
        )
        .map(({ second, made, starred, fromLink, note }) => ({
          second,
          made: isTime(made) ? made : null,
          starred: starred === true,
          fromLink: fromLink === true,
          note: typeof note == 'string' ? cleanNote(note) : '',
        }));
      if (list.length < stored.entries.length) {
        readNote = KEPT_NOTES.unreadable;
      }
    } else {
      readNote = KEPT_NOTES.unreadable;
    }
  };

  // A list that storage refused (a full quota, say) is kept in memory, and the next change tries
  // again; reading storage in between would lose it.
  const sync = () => {
    if (kept && saveNote === '') {
      read();
    }
  };
  const change = (apply) => {
    sync();
    apply();
    if (kept) {
      try {
        const entries = list.map(storedEntry);
        storage.setItem(KEY, JSON.stringify({ version: VERSION, entries }));
        saveNote = '';
      } catch {
        saveNote = KEPT_NOTES.unsaved;
      }
    }
  };

  read();
  return {
    entries() {
      sync();
      return list.map((entry) => ({ ...entry }));
    },
    // A second shown at a time, by a link or not, goes first; one already kept stays where it
    // is, with its time and its star, since the list is of characters as they were first shown.
    // Only a new character pushes unstarred ones off the end, so unstarring one never loses it
    // at once.
    add(second, made, fromLink = false) {
      second = String(second);
      if (!isSecond(second) || !isTime(made)) {
        throw new RangeError(`No character to keep at second ${second}, made at ${made}`);
      }
      change(() => {
        if (list.some((entry) => entry.second === second)) {
          return;
        }
        list = [{ second, made, starred: false, fromLink, note: '' }, ...list];
        let unstarred = 0;
        list = list.filter((entry) => entry.starred || ++unstarred <= KEPT_LIMIT);
      });
    },
    // Characters carried from another device, each {second, note}, in their order, first on top:
    // each is starred, since it was sent to be kept, and marked as from a link. One already kept
    // keeps its place, its time and a note of its own; nothing is pushed off.
    carry(carried, made) {
      change(() => {
        const arrived = [];
        for (const { second, note } of carried) {
          const kept = list.find((entry) => entry.second === second);
          if (kept === undefined) {
            arrived.push({ second, made, starred: true, fromLink: true, note: cleanNote(note) });
          } else {
            kept.starred = true;
            kept.note ||= cleanNote(note);
          }
        }
        list = [...arrived, ...list];
      });
    },
    annotate(second, text) {
      change(() => {
        for (const entry of list) {
          if (entry.second === String(second)) {
            entry.note = cleanNote(text);
          }
        }
      });
    },
    star(second, starred) {
      change(() => {
        for (const entry of list) {
          if (entry.second === String(second)) {
            entry.starred = starred === true;
          }
        }
      });
    },
    // Clears all but the starred, which a tap would lose otherwise.
    clear() {
      change(() => {
        list = list.filter((entry) => entry.starred);
      });
    },
    get note() {
      return saveNote || readNote;
    },
  };
}
