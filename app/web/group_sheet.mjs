// A sheet of several characters offered as one: the starred ones, a party, or what a link
// brought. Copy, Share, Print and its text file take them all, each character as the program
// printed it with its link and the person's note, and its carrying link takes them to another
// device, also as a QR code. It takes the browser's window and the sheet's elements, so that
// Node's tests run it on stand-ins.
import { linkOfEntries, textOfEntries } from './carried.mjs';
import { drawQrCode } from './qr_code.mjs';
import { copyText, printPage, say, sheetTitle } from './sharing.mjs';

// The replay link of a second, on the page's own address.
export const replayLinkOf = (location, second) => new URL(`?second=${second}`, location.href).href;

// Wires the sheet's controls, each of elements optional but the sheet and its status: copy,
// share, print, download (a link that saves its text as fileName), carry (a details element
// that shows the carrying link as carryLink, its QR code in carryCode), and printing, the
// body's class that prints this sheet alone.
export function offerGroup(window, elements, fileName) {
  const { document, location, navigator } = window;
  const { copy, share, print, download, carry, carryLink, carryCode, sheet, said } = elements;
  let text = '';
  let seconds = [];
  let carrying = '';
  // The page's title while the sheet prints, which names the saved file, and the title to give
  // back after; null while nothing prints.
  let titleBeforePrint = null;

  const drawCode = () => {
    const code = carrying === '' ? null : drawQrCode(document, carrying);
    carryCode.replaceChildren(code ?? 'This link is too long for a QR code: copy it instead.');
  };
  copy?.addEventListener('click', () => copyText(window, text, sheet, said));
  if (share) {
    share.hidden = typeof navigator.share !== 'function';
    share.addEventListener('click', () => {
      navigator.share({ title: sheetTitle(seconds), text, url: carrying }).then(
        () => say(window, said, 'Shared.'),
        () => {
          // Closed by the person, or refused: the text stays on the page to copy.
        },
      );
    });
  }
  print?.addEventListener('click', () => {
    document.body.classList.add(elements.printing);
    titleBeforePrint ??= document.title;
    document.title = sheetTitle(seconds);
    printPage(window, said);
  });
  window.addEventListener('afterprint', () => {
    document.body.classList.remove(elements.printing);
    if (titleBeforePrint !== null) {
      document.title = titleBeforePrint;
      titleBeforePrint = null;
    }
  });
  // Drawn only when asked for, since most sheets are never carried.
  carry?.addEventListener('toggle', () => {
    if (carry.open) {
      drawCode();
    }
  });

  return {
    // The characters, each {second, character, note}, in their order.
    show(entries) {
      const blocks = entries.map((entry) => ({
        ...entry,
        link: replayLinkOf(location, entry.second),
      }));
      text = textOfEntries(blocks);
      seconds = entries.map((entry) => entry.second);
      sheet.replaceChildren(
        ...blocks.map((block) =>
          Object.assign(document.createElement('pre'), { textContent: textOfEntries([block]) }),
        ),
      );
      for (const control of [copy, share, print]) {
        if (control) {
          control.disabled = entries.length === 0;
        }
      }
      if (download) {
        download.hidden = entries.length === 0;
        // The last file is let go; with no link yet, its href is '', which revokes nothing.
        URL.revokeObjectURL(download.href);
        download.removeAttribute('href');
        if (entries.length > 0) {
          const file = new Blob([text], { type: 'text/plain;charset=utf-8' });
          download.href = URL.createObjectURL(file);
          download.download = fileName;
        }
      }
      if (carry) {
        carry.hidden = entries.length === 0;
        carrying = entries.length === 0 ? '' : linkOfEntries(location.href, entries);
        carryLink.href = carrying;
        carryLink.textContent = carrying;
        if (carry.open) {
          drawCode();
        }
      }
    },
  };
}
