// Copy, Share and Print under Node, on stand-ins for the browser's clipboard, share sheet,
// selection and printing.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { offerSharing, say } from '../../app/web/sharing.mjs';

const CHARACTER = ['Ann the Bold is a master of magic. ', 'She walks, but never runs.'];
const LINK = 'https://games.example/quillmoor/?second=7';
const KEPT_TEXT = `${CHARACTER.join('\n')}\n${LINK}`;

// An element of the page, as far as the controls use it; click runs its click listener.
function element() {
  const listeners = new Map();
  return {
    disabled: true,
    hidden: false,
    textContent: '',
    dataset: {},
    addEventListener: (type, listener) => listeners.set(type, listener),
    click: () => listeners.get('click')?.(),
  };
}

// The browser's globals that the controls use, for one test: a clipboard that is open or refused,
// and a share sheet that is missing, sends, or is closed by the person. The test's clock is held.
function browser(context, { clipboard = 'open', share = 'missing' } = {}) {
  const seen = { copied: [], shared: [], printed: 0, selected: ['a selection of the page'] };
  const refusal = (name) => Promise.reject(new DOMException('Refused.', name));
  const navigator = {
    clipboard: {
      writeText: async (text) =>
        clipboard === 'open' ? void seen.copied.push(text) : refusal('NotAllowedError'),
    },
  };
  if (share !== 'missing') {
    navigator.share = async (data) => {
      seen.shared.push(data);
      return share === 'sends' ? undefined : refusal('AbortError');
    };
  }
  const selection = {
    removeAllRanges: () => seen.selected.splice(0),
    addRange: (range) => seen.selected.push(range.node),
  };
  const globals = {
    navigator,
    document: {
      title: 'Quillmoor: the character of second 7',
      createRange: () => ({
        selectNodeContents(node) {
          this.node = node;
        },
      }),
    },
    getSelection: () => selection,
    print: () => seen.printed++,
  };
  for (const [name, value] of Object.entries(globals)) {
    const before = Object.getOwnPropertyDescriptor(globalThis, name);
    Object.defineProperty(globalThis, name, { value, configurable: true, writable: true });
    context.after(() =>
      before === undefined
        ? delete globalThis[name]
        : Object.defineProperty(globalThis, name, before),
    );
  }
  context.mock.timers.enable({ apis: ['setTimeout'] });
  return seen;
}

// The controls, offered and sharing the character.
function offered() {
  const elements = {
    copy: element(),
    share: element(),
    print: element(),
    sheet: element(),
    status: element(),
  };
  const sharing = offerSharing(elements);
  sharing.offer(CHARACTER.join('\n'), LINK);
  return { ...elements, sharing };
}

// Lets the promises of a click settle, then the status's delay pass.
async function settled(context) {
  await new Promise(setImmediate);
  context.mock.timers.tick(50);
}

describe('sharing say', () => {
  test('empties the status, then says the text, so that the same text is read again', (context) => {
    browser(context);
    const status = element();
    status.textContent = 'Copied.';
    say(status, 'Copied.');
    assert.equal(status.textContent, '');
    context.mock.timers.tick(50);
    assert.equal(status.textContent, 'Copied.');
  });
});

describe('sharing offerSharing', () => {
  test('offer gives the character with its link, and withdraw takes it all away', async (context) => {
    browser(context, { clipboard: 'refused' });
    const { copy, share, print, sheet, status, sharing } = offered();
    assert.equal(sheet.textContent, KEPT_TEXT);
    assert.deepEqual(
      [copy, share, print].map((control) => control.disabled),
      [false, false, false],
    );
    // A refused copy shows the sheet and says so, which withdraw takes away too.
    await copy.click();
    await settled(context);
    sharing.withdraw();
    assert.deepEqual(
      [copy, share, print].map((control) => control.disabled),
      [true, true, true],
    );
    assert.deepEqual(
      [sheet.textContent, status.textContent, 'shown' in sheet.dataset],
      ['', '', false],
    );
  });

  test('Copy puts the character and its link on the clipboard, and says so', async (context) => {
    const seen = browser(context);
    const { copy, sheet, status } = offered();
    await copy.click();
    await settled(context);
    assert.deepEqual(seen.copied, [KEPT_TEXT]);
    assert.match(status.textContent, /Copied/);
    assert.equal('shown' in sheet.dataset, false);
    assert.deepEqual(seen.selected, ['a selection of the page']);
  });

  test('a refused clipboard shows the sheet selected alone, and says so', async (context) => {
    const seen = browser(context, { clipboard: 'refused' });
    const { copy, sheet, status } = offered();
    await copy.click();
    await settled(context);
    assert.equal('shown' in sheet.dataset, true);
    assert.deepEqual(seen.selected, [sheet]);
    assert.match(status.textContent, /selected/);
  });

  // Each share sheet: whether Share is offered, what it sends, and what the status says after.
  const sheets = [
    ['missing', true, 0, /^$/],
    ['sends', false, 1, /Shared/],
    ['closed', false, 1, /^$/],
  ];
  for (const [share, hidden, sends, said] of sheets) {
    test(`a share sheet that is ${share}`, async (context) => {
      const seen = browser(context, { share });
      const { share: control, status } = offered();
      assert.equal(control.hidden, hidden);
      if (!hidden) {
        control.click();
        await settled(context);
      }
      const data = { title: document.title, text: CHARACTER.join('\n'), url: LINK };
      assert.deepEqual(seen.shared, Array(sends).fill(data));
      assert.match(status.textContent, said);
    });
  }

  test("Print opens the browser's printing, and says so", async (context) => {
    const seen = browser(context);
    const { print, status } = offered();
    print.click();
    assert.equal(seen.printed, 1);
    await settled(context);
    assert.equal(status.textContent, 'Sent to print.');
  });
});
