// The ending line's ways to keep a character: Copy puts what the program printed on the clipboard
// as plain text, the lines as the page shows them, and Share, where the browser can share (a
// phone's), sends the replay link. Neither reads anything into the text: it is the program's.

// Copies the output's text, or, where the browser refuses the clipboard, selects it for the
// person to copy, and says which in the status.
async function copyOutput(output, status) {
  try {
    await navigator.clipboard.writeText(output.textContent);
    status.textContent = 'Copied.';
  } catch {
    const range = document.createRange();
    range.selectNodeContents(output);
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    status.textContent = 'The browser keeps its clipboard closed: the text is selected, to copy.';
  }
}

// Wires the buttons to the output, the replay link and the status that says what happened.
export function offerKeeping({ copy, share, output, replay, status }) {
  copy.addEventListener('click', () => copyOutput(output, status));
  share.hidden = typeof navigator.share !== 'function';
  share.addEventListener('click', () => {
    navigator.share({ title: document.title, url: replay.href }).catch(() => {
      // Closed by the person, or refused: the link stays on the page to copy.
    });
  });
}
