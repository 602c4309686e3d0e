// The page's list of the characters made here: each entry shows its character's first line,
// replayed by the page's own module from its second, and the time it was made, and opens its
// replay; a star keeps it, and the starred ones are copied, printed or downloaded as one text.
// The list itself keeps seconds alone (kept_list.mjs). It takes the browser's window, whose
// document, address, storage, timers and events it uses, so that Node's tests run it on stand-ins.
import { characterAt } from './character.mjs';
import { copyText, printPage, say } from './sharing.mjs';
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
    let focused = null;
    for (const entry of shown) {
      await new Promise((resolve) => window.setTimeout(resolve));
      const character = await characterOfSecond(entry.second);
      // A change to the list while this entry was replayed has a drawing of its own.
      if (drawn !== drawing) {
        return;
      }
      const item = document.createElement('li');
      const star = document.createElement('button');
      star.type = 'button';
      star.className = 'star';
      star.textContent = entry.starred ? '\u2605' : '\u2606';
      star.setAttribute('aria-pressed', String(entry.starred));
      star.setAttribute('aria-label', 'Star');
      star.addEventListener('click', () => {
        list.star(entry.second, !entry.starred);
        pressed = entry.second;
        draw();
      });
      if (entry.second === pressed) {
        focused = star;
      }
      const link = document.createElement('a');
      link.href = `?second=${entry.second}`;
      // In a box of its own, which the style cuts to two lines.
      link.append(
        Object.assign(document.createElement('span'), {
          textContent: character.split('\n')[0],
        }),
      );
      const made = document.createElement('time');
      made.dateTime = new Date(entry.made).toISOString();
      made.textContent = new Date(entry.made).toLocaleString([], {
        dateStyle: 'short',
        timeStyle: 'short',
      });
      item.append(star, ' ', link, ' ', made);
      items.push(item);
      if (entry.starred) {
        starred.push(`${character}\n${linkOf(entry.second)}`);
      }
    }
    entries.replaceChildren(...items);
    focused?.focus();
    pressed = null;
    entries.setAttribute('aria-busy', 'false');
    note.textContent = list.note;
    note.hidden = list.note === '';
    starredText = starred.join('\n\n');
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
  // The printed sheet is every starred character, each kept whole on its page.
  printStarred.addEventListener('click', () => {
    document.body.classList.add('printing-starred');
    printPage(window, said);
  });
  window.addEventListener('afterprint', () => document.body.classList.remove('printing-starred'));
  clear.addEventListener('click', () => {
    list.clear();
    draw();
    say(window, said, 'The list is empty.');
  });
  // Another tab of the page may change the list.
  window.addEventListener('storage', () => draw());
  // After the first frame, which shows the program's own run.
  window.requestAnimationFrame(() => window.setTimeout(draw));
  return {
    add(second) {
      list.add(second, Date.now());
      draw();
    },
  };
}
