// The ways to pass a character on: Copy puts it on the clipboard as plain text with its link on a
// last line, Share, where the browser can share (a phone's), sends the same, and Print gives a
// sheet of the character alone (character.mjs finds it); nothing here reads its words. It takes
// the browser's window, whose clipboard, share sheet, selection and printing it uses, so that
// Node's tests run it on stand-ins.

// Says what a control did, every time: a status whose text stays the same is not read again.
export function say(window, status, text) {
  // Orca reads no live region's text that is the same as the last it read, so a text said again
  // ends in a zero-width space, which no one sees or hears, every other time.
  const said = status.dataset.said === text ? `${text}\u200b` : text;
  status.dataset.said = said;
  status.textContent = '';
  window.setTimeout(() => {
    status.textContent = said;
  }, 50);
}

// The title of a sheet of the characters of the seconds, one or more, which a browser names a
// saved file by.
export function sheetTitle(seconds) {
  if (seconds.length === 1) {
    return `Quillmoor: the character of second ${seconds[0]}`;
  }
  const named = `${seconds.slice(0, -1).join(', ')} and ${seconds.at(-1)}`;
  return `Quillmoor: ${seconds.length} characters, seconds ${named}`;
}

// Prints the page, and says so: printing tells the page nothing of what the person chose.
export function printPage(window, status) {
  window.print();
  say(window, status, 'Sent to print.');
}

// Copies the text, or, where the browser refuses the clipboard, shows it selected for the person
// to copy, and says which.
export async function copyText(window, text, sheet, status) {
  try {
    await window.navigator.clipboard.writeText(text);
    say(window, status, 'Copied.');
  } catch {
    // Stryker disable next-line StringLiteral: the style shows the sheet by the attribute alone
    sheet.dataset.shown = '';
    const range = window.document.createRange();
    range.selectNodeContents(sheet);
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    say(window, status, 'This browser keeps its clipboard closed: the text is selected, to copy.');
  }
}

// Wires the page's controls to the character shown, and returns what offers one or none.
export function offerSharing(window) {
  const { document, navigator } = window;
  const [copy, share, print, sheet, status] = ['copy', 'share', 'print', 'sheet', 'said'].map(
    (id) => document.getElementById(id),
  );
  let shown = null;
  const text = () => `${shown.character}\n${shown.link}`;
  const controls = [copy, share, print];
  share.hidden = typeof navigator.share !== 'function';
  copy.addEventListener('click', () => copyText(window, text(), sheet, status));
  share.addEventListener('click', () => {
    navigator.share({ title: document.title, text: shown.character, url: shown.link }).then(
      () => say(window, status, 'Shared.'),
      () => {
        // Closed by the person, or refused: the link stays on the page to copy.
      },
    );
  });
  print.addEventListener('click', () => printPage(window, status));
  return {
    offer(character, link) {
      shown = { character, link };
      sheet.textContent = text();
      delete sheet.dataset.shown;
      for (const control of controls) {
        control.disabled = false;
      }
    },
    withdraw() {
      shown = null;
      sheet.textContent = '';
      delete sheet.dataset.shown;
      status.textContent = '';
      for (const control of controls) {
        control.disabled = true;
      }
    },
  };
}
