// The page's list of the characters made here: each entry shows its character's first line,
// replayed by the page's own module from its second, the time it was first shown and whether a
// link brought it, the person's note, and opens its replay; a star keeps it, past Clear too, and
// the starred ones are copied, printed, downloaded or carried to another device as one sheet. A
// party, several new characters at once, and the characters that a link or a file carried here
// show on a sheet of their own.
// The list itself keeps seconds alone (kept_list.mjs). It takes the browser's window, whose
// document, address, storage, timers and events it uses, so that Node's tests run it on stand-ins.
import { characterAt } from './character.mjs';
import { carriedNote, entriesOfText, FILE_LIMIT, textOfFile } from './carried.mjs';
import { offerGroup } from './group_sheet.mjs';
import { say } from './sharing.mjs';
import { cleanNote, NOTE_LIMIT, openKeptList } from './kept_list.mjs';

// How many characters a party has, at least and at most, and at first.
export const PARTY_SIZES = { least: 2, most: 12, first: 4 };
const PARTY_KEY = 'quillmoor.party';

// The elements of a sheet of several characters whose ids start with name.
const groupElements = (element, name) => ({
  copy: element(`${name}-copy`),
  share: element(`${name}-share`),
  print: element(`${name}-print`),
  download: element(`${name}-text`),
  carry: element(`${name}-carry`),
  carryLink: element(`${name}-link`),
  carryCode: element(`${name}-code`),
  sheet: element(`${name}-sheet`),
  said: element(`${name}-said`),
  printing: `printing-${name}`,
});

// claimNew gives each new character of a party its second, one no page here has shown.
export function showList(window, module, claimNew) {
  const { document } = window;
  const element = (id) => document.getElementById(id);
  const entries = element('entries');
  const note = element('list-note');
  const clear = element('clear');
  const said = element('list-said');
  const group = element('group');
  const groupTitle = element('group-title');
  const partySize = element('party-size');
  const carriedSaid = element('carried-said');
  const starredSheet = offerGroup(
    window,
    { ...groupElements(element, 'starred'), said },
    'quillmoor-starred.txt',
  );
  const groupSheet = offerGroup(window, groupElements(element, 'group'), 'quillmoor-party.txt');
  // The seconds on the group's sheet, in their order.
  let groupSeconds = [];
  let storage = null;
  try {
    storage = window.localStorage;
  } catch {
    // Site data blocked: the list lasts the session.
  }
  const list = openKeptList(storage);
  const characters = new Map();
  const characterOfSecond = async (second) => {
    if (!characters.has(second)) {
      characters.set(second, await characterAt(module, second));
    }
    return characters.get(second);
  };
  let drawing = 0;
  // The second whose star was just pressed: its star, drawn again, keeps the focus, as a toggle
  // does, so that a screen reader says what it is now.
  let pressed = null;

  // The starred sheet and the group's, with the notes as the list has them now. Each of their
  // characters is in the list, which replayed it as it drew it, so showings end in their order.
  const showSheets = async () => {
    const kept = list.entries();
    const notes = new Map(kept.map((entry) => [entry.second, entry.note]));
    const sheetOf = (seconds) =>
      Promise.all(
        seconds.map(async (second) => ({
          second,
          character: await characterOfSecond(second),
          note: notes.get(second),
        })),
      );
    const starred = await sheetOf(
      kept.filter((entry) => entry.starred).map((entry) => entry.second),
    );
    const party = await sheetOf(groupSeconds);
    starredSheet.show(starred);
    groupSheet.show(party);
  };

  // Each character is replayed in a task of its own, so that the page stays responsive; a newer
  // drawing makes an older one stop.
  const draw = async () => {
    // Stryker disable next-line UpdateOperator: counting down names the newest drawing as well
    const drawn = ++drawing;
    entries.setAttribute('aria-busy', 'true');
    const shown = list.entries();
    const items = [];
    const fields = new Map();
    let focused = null;
    for (const entry of shown) {
      await new Promise((resolve) => window.setTimeout(resolve));
      const character = await characterOfSecond(entry.second);
      // A change to the list while this entry was replayed has a drawing of its own.
      if (drawn !== drawing) {
        return;
      }
      const item = document.createElement('li');
      const firstLine = character.split('\n')[0];
      const star = document.createElement('button');
      star.type = 'button';
      star.className = 'star';
      star.textContent = entry.starred ? '\u2605' : '\u2606';
      star.setAttribute('aria-pressed', String(entry.starred));
      // Named by its character, so that a screen reader's list of buttons tells the stars apart.
      star.setAttribute('aria-label', `Star ${firstLine.trim()}`);
      star.addEventListener('click', () => {
        list.star(entry.second, !entry.starred);
        pressed = entry.second;
        draw();
        say(window, said, entry.starred ? 'Unstarred.' : 'Starred.');
      });
      if (entry.second === pressed) {
        focused = star;
      }
      const link = document.createElement('a');
      link.href = `?second=${entry.second}`;
      // In a box of its own, which the style cuts to two lines.
      link.append(Object.assign(document.createElement('span'), { textContent: firstLine }));
      // Under the first line, in one row so that an entry stays two lines and a control tall.
      const under = Object.assign(document.createElement('div'), { className: 'under' });
      item.append(star, ' ', link, under);
      // Under the first line, when it was first shown, where storage held a time, and whether
      // from a link.
      const about = [];
      if (entry.made !== null) {
        const made = document.createElement('time');
        made.dateTime = new Date(entry.made).toISOString();
        made.textContent = new Date(entry.made).toLocaleString([], {
          dateStyle: 'short',
          timeStyle: 'short',
        });
        about.push(made);
      }
      if (entry.fromLink) {
        about.push(about.length > 0 ? ', from a link' : 'from a link');
      }
      if (about.length > 0) {
        const small = document.createElement('small');
        small.append(...about);
        under.append(small, ' ');
      }
      // The person's own words, kept as text: the field shows them as typed, never as markup.
      const noteField = Object.assign(document.createElement('input'), {
        type: 'text',
        className: 'note',
        value: entry.note,
        maxLength: NOTE_LIMIT,
        placeholder: 'Note',
        dir: 'auto',
      });
      noteField.setAttribute('aria-label', `Note on ${firstLine.trim()}`);
      noteField.dataset.second = entry.second;
      fields.set(entry.second, noteField);
      // Kept as it is typed, so that a page closed before the field is left loses nothing.
      // The sheets follow it as it is typed; the entries stay as they are, so that nothing moves
      // under the typing, nor breaks a phone keyboard's composition.
      noteField.addEventListener('input', () => {
        list.annotate(entry.second, noteField.value);
        showSheets();
      });
      // Once left, the field shows the note as it is kept.
      noteField.addEventListener('change', () => {
        noteField.value = cleanNote(noteField.value);
        say(window, said, 'Note kept.');
      });
      under.append(noteField);
      items.push(item);
    }
    // A note being typed when the list draws again goes on in its new field, as it was.
    const typing = document.activeElement;
    entries.replaceChildren(...items);
    const again = fields.get(typing.dataset.second);
    if (again !== undefined) {
      again.value = typing.value;
      again.focus();
      again.setSelectionRange(typing.selectionStart, typing.selectionEnd);
    }
    focused?.focus();
    pressed = null;
    entries.setAttribute('aria-busy', 'false');
    note.textContent = list.note;
    note.hidden = list.note === '';
    await showSheets();
  };

  // Shows the group's sheet of the seconds, titled, and takes the person to it.
  const showGroup = async (seconds, title) => {
    groupSeconds = seconds;
    groupTitle.textContent = title;
    group.hidden = seconds.length === 0;
    await draw();
    if (seconds.length > 0) {
      groupTitle.focus();
    }
  };

  // Characters that a link or a file carried here, read as {entries, left}, told by what.
  const carry = (read, what) => {
    list.carry(read.entries, Date.now());
    say(window, carriedSaid, carriedNote(what, read.entries.length, read.left));
    const count = read.entries.length;
    return showGroup(
      read.entries.map((entry) => entry.second),
      `From ${what.toLowerCase()}: ${count === 1 ? 'one character' : `${count} characters`}`,
    );
  };

  // The party's size, as the person last chose it on this device.
  for (let size = PARTY_SIZES.least; size <= PARTY_SIZES.most; ++size) {
    partySize.append(Object.assign(document.createElement('option'), { textContent: size }));
  }
  let chosen = null;
  try {
    chosen = storage.getItem(PARTY_KEY);
  } catch {
    // No storage, or refused: the first size, as on a new device.
  }
  partySize.value = chosen ?? String(PARTY_SIZES.first);
  if (partySize.value === '') {
    partySize.value = String(PARTY_SIZES.first);
  }
  partySize.addEventListener('change', () => {
    try {
      storage.setItem(PARTY_KEY, partySize.value);
    } catch {
      // Not kept: the choice lasts the page.
    }
  });
  let making = false;
  element('party').addEventListener('submit', async (event) => {
    event.preventDefault();
    if (making) {
      return;
    }
    making = true;
    const seconds = [];
    for (let member = 0; member < Number(partySize.value); ++member) {
      const second = String(await claimNew());
      seconds.push(second);
      list.add(second, Date.now());
    }
    making = false;
    await showGroup(seconds, `A party of ${seconds.length}`);
    say(window, element('group-said'), `A party of ${seconds.length} is below.`);
  });

  // A file of characters, picked or dropped onto the page.
  const readFile = async (file) => {
    if (file.size > FILE_LIMIT) {
      return carry({ entries: [], left: ['tooLarge'] }, 'The file');
    }
    const { text, left } = textOfFile(new Uint8Array(await file.arrayBuffer()));
    const read = entriesOfText(text);
    return carry({ entries: read.entries, left: [...left, ...read.left] }, 'The file');
  };
  const picker = element('read-file');
  picker.addEventListener('change', () => {
    if (picker.files.length > 0) {
      readFile(picker.files[0]);
      picker.value = '';
    }
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    const file = event.dataTransfer.files[0];
    if (file !== undefined) {
      event.preventDefault();
      readFile(file);
    }
  });

  clear.addEventListener('click', () => {
    list.clear();
    draw();
    const left = list.entries().length > 0;
    say(window, said, left ? 'Only the starred are left.' : 'The list is empty.');
  });
  // Another tab of the page may change the list.
  window.addEventListener('storage', () => draw());
  // After the first frame, which shows the program's own run.
  window.requestAnimationFrame(() => window.setTimeout(draw));
  return {
    // A character shown, and whether a link brought it.
    add(second, fromLink = false) {
      list.add(second, Date.now(), fromLink);
      draw();
    },
    carry,
  };
}
