// The ways to keep a character: Copy puts it on the clipboard as plain text with its link on a
// last line, Share, where the browser can share (a phone's), sends the same, and Print gives a
// sheet of the character alone. The character is the lines that the program prints between its
// introduction and its closing lines, which it sets apart with blank lines; nothing here reads
// its words.

// The character alone, from the text that the program printed, or '' before it is printed.
export function characterOf(printed) {
  const parts = printed.split('\n\n');
  return parts.length > 3 ? parts[2] : '';
}

// Says what a control did, every time: a status whose text stays the same is not read again.
export function say(status, text) {
  status.textContent = '';
  setTimeout(() => {
    status.textContent = text;
  }, 50);
}

// Prints the page, and says so: printing tells the page nothing of what the person chose.
export function printPage(status, window = globalThis) {
  window.print();
  say(status, 'Sent to print.');
}

// Copies the text, or, where the browser refuses the clipboard, shows it selected for the person
// to copy, and says which.
export async function copyText(text, sheet, status) {
  try {
    await navigator.clipboard.writeText(text);
    say(status, 'Copied.');
  } catch {
    // Stryker disable next-line StringLiteral: the style shows the sheet by the attribute alone
    sheet.dataset.shown = '';
    const range = document.createRange();
    range.selectNodeContents(sheet);
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    say(status, 'This browser keeps its clipboard closed: the text is selected, to copy.');
  }
}

// Wires the controls to the character shown, and returns what keeps one (keep) or none (forget).
export function offerKeeping({ copy, share, print, sheet, status }) {
  let kept = null;
  const text = () => `${kept.character}\n${kept.link}`;
  const controls = [copy, share, print];
  share.hidden = typeof navigator.share !== 'function';
  copy.addEventListener('click', () => copyText(text(), sheet, status));
  share.addEventListener('click', () => {
    navigator.share({ title: document.title, text: kept.character, url: kept.link }).then(
      () => say(status, 'Shared.'),
      () => {
        // Closed by the person, or refused: the link stays on the page to copy.
      },
    );
  });
  print.addEventListener('click', () => printPage(status));
  return {
    keep(character, link) {
      kept = { character, link };
      sheet.textContent = text();
      delete sheet.dataset.shown;
      for (const control of controls) {
        control.disabled = false;
      }
    },
    forget() {
      kept = null;
      sheet.textContent = '';
      delete sheet.dataset.shown;
      status.textContent = '';
      for (const control of controls) {
        control.disabled = true;
      }
    },
  };
}
