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

// Wires the sheet's controls: copy, share, print, download (a link that saves its text as
// fileName), carry (a details element that shows the carrying link as carryLink, its QR code in
// carryCode), the sheet, its status said, and printing, the body's class that prints this sheet
// alone.
export function offerGroup(window, elements, fileName) {
  const { document, location, navigator } = window;
  const { copy, share, print, download, carry, carryLink, carryCode, sheet, said } = elements;
  // The first drawing shows the sheet, before any control can be pressed.
  // Stryker disable next-line StringLiteral: the first drawing sets it
  let text = '';
  // Stryker disable next-line ArrayDeclaration: the first drawing sets it
  let seconds = [];
  // Stryker disable next-line StringLiteral: the first drawing sets it
  let carrying = '';
  // The page's title while the sheet prints, which names the saved file, and the title to give
  // back after; null while nothing prints.
  let titleBeforePrint = null;

  // The controls stay in place with no characters, inert, so that a star pressed or taken off
  // never moves what lies under the next tap.
  const drawCode = () => {
    if (seconds.length === 0) {
      carryCode.replaceChildren('Star a character to carry it to another device.');
      return;
    }
    const code = drawQrCode(document, carrying);
    carryCode.replaceChildren(code ?? 'This link is too long for a QR code: copy it instead.');
  };
  copy.addEventListener('click', () => copyText(window, text, sheet, said));
  share.hidden = typeof navigator.share !== 'function';
  share.addEventListener('click', () => {
    navigator.share({ title: sheetTitle(seconds), text, url: carrying }).then(
      () => say(window, said, 'Shared.'),
      () => {
        // Closed by the person, or refused: the text stays on the page to copy.
      },
    );
  });
  print.addEventListener('click', () => {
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
  // Drawn only when its box is opened or closed, since most sheets are never carried.
  carry.addEventListener('toggle', drawCode);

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
      const none = entries.length === 0;
      copy.disabled = share.disabled = print.disabled = none;
      // The last file is let go; with no link yet, its href is '', which revokes nothing.
      URL.revokeObjectURL(download.href);
      download.removeAttribute('href');
      carrying = linkOfEntries(location.href, entries);
      carryLink.hidden = none;
      carryLink.href = carrying;
      carryLink.textContent = carrying;
      if (carry.open) {
        drawCode();
      }
      if (!none) {
        const file = new Blob([text], { type: 'text/plain;charset=utf-8' });
        download.href = URL.createObjectURL(file);
        download.download = fileName;
      }
    },
  };
}
