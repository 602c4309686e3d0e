// The page's list of the characters made here: each entry shows its character's first line,
// replayed by the page's own module from its second, the time it was first shown and whether a
// link brought it, and opens its replay; a star keeps it, past Clear too, and the starred ones
// are copied, printed or downloaded as one text.
// The list itself keeps seconds alone (kept_list.mjs). It takes the browser's window, whose
// document, address, storage, timers and events it uses, so that Node's tests run it on stand-ins.
import { characterAt } from './character.mjs';
import { copyText, printPage, say, sheetTitle } from './sharing.mjs';
import { openKeptList } from './kept_list.mjs';

export function showList(window, module) {
  const { document, location } = window;
  const element = (id) => document.getElementById(id);
  const entries = element('entries');
  const note = element('list-note');
  const copyStarred = element('copy-starred');
  const printStarred = element('print-starred');
  const download = element('download-starred');
  const clear = element('clear');
  const said = element('list-said');
  const starredSheet = element('starred-sheet');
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
  const linkOf = (second) => new URL(`?second=${second}`, location.href).href;
  // Stryker disable next-line StringLiteral: its control is disabled until the first drawing
  let starredText = '';
  // Stryker disable next-line ArrayDeclaration: its control is disabled until the first drawing
  let starredSeconds = [];
  // The page's title while the starred sheet prints, which names the saved file, and the title
  // to give back after; null while nothing prints.
  let titleBeforePrint = null;
  let drawing = 0;
  // The second whose star was just pressed: its star, drawn again, keeps the focus, as a toggle
  // does, so that a screen reader says what it is now.
  let pressed = null;

  // Each character is replayed in a task of its own, so that the page stays responsive; a newer
  // drawing makes an older one stop.
  const draw = async () => {
    // Stryker disable next-line UpdateOperator: counting down names the newest drawing as well
    const drawn = ++drawing;
    entries.setAttribute('aria-busy', 'true');
    const shown = list.entries();
    const items = [];
    const starred = [];
    const seconds = [];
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
      item.append(star, ' ', link);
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
        item.append(' ', small);
      }
      items.push(item);
      if (entry.starred) {
        starred.push(`${character}\n${linkOf(entry.second)}`);
        seconds.push(entry.second);
      }
    }
    entries.replaceChildren(...items);
    focused?.focus();
    pressed = null;
    entries.setAttribute('aria-busy', 'false');
    note.textContent = list.note;
    note.hidden = list.note === '';
    starredText = starred.join('\n\n');
    starredSeconds = seconds;
    starredSheet.replaceChildren(
      ...starred.map((text) => Object.assign(document.createElement('pre'), { textContent: text })),
    );
    copyStarred.disabled = printStarred.disabled = starred.length === 0;
    download.hidden = starred.length === 0;
    // The last file is let go; with no link yet, its href is '', which revokes nothing.
    URL.revokeObjectURL(download.href);
    download.removeAttribute('href');
    if (starred.length > 0) {
      const file = new Blob([starredText], { type: 'text/plain;charset=utf-8' });
      download.href = URL.createObjectURL(file);
      download.download = 'quillmoor-starred.txt';
    }
  };

  copyStarred.addEventListener('click', () => copyText(window, starredText, starredSheet, said));
  // The printed sheet is every starred character, each kept whole on its page, and titled by
  // them all.
  printStarred.addEventListener('click', () => {
    document.body.classList.add('printing-starred');
    titleBeforePrint ??= document.title;
    document.title = sheetTitle(starredSeconds);
    printPage(window, said);
  });
  window.addEventListener('afterprint', () => {
    document.body.classList.remove('printing-starred');
    if (titleBeforePrint !== null) {
      document.title = titleBeforePrint;
      titleBeforePrint = null;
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
  };
}
