// Copy, Share and Print under Node, on the page's own controls in happy-dom's window, with its
// clipboard, selection and printing, and a stand-in for a phone's share sheet; and the titles of
// the sheets that print.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { offerSharing, say, sheetTitle } from '../../app/web/sharing.mjs';
import { pageWindow } from './stand_ins.mjs';

const CHARACTER = ['Ann the Bold is a master of magic. ', 'She walks, but never runs.'];
const LINK = 'https://games.example/quillmoor/?second=7';
const KEPT_TEXT = `${CHARACTER.join('\n')}\n${LINK}`;
const TITLE = 'Quillmoor: the character of second 7';

// The share sheets of a phone's browser: one that sends, and one that the person closes.
const SHARE_SHEETS = {
  sends: async () => {},
  closed: async () => {
    throw new DOMException('Share canceled.', 'AbortError');
  },
};

// The page at the character's link, named in its title, its clipboard open or refused, its share
// sheet missing or one of SHARE_SHEETS, and a part of the page selected; the calls of its
// printing are kept.
async function page(t, { clipboard = 'open', share = 'missing' } = {}) {
  const sheet = SHARE_SHEETS[share] && t.mock.fn(SHARE_SHEETS[share]);
  const window = pageWindow(t, LINK, { share: sheet });
  window.document.title = TITLE;
  if (clipboard === 'refused') {
    const permission = await window.navigator.permissions.query({ name: 'clipboard-write' });
    permission.state = 'denied';
  }
  const element = (id) => window.document.getElementById(id);
  window.getSelection().selectAllChildren(window.document.querySelector('h1'));
  const print = t.mock.method(window, 'print');
  return { window, element, print, share: sheet };
}

// The page's controls, offered the character.
async function offered(t, browser) {
  const shown = await page(t, browser);
  const sharing = offerSharing(shown.window);
  sharing.offer(CHARACTER.join('\n'), LINK);
  const [copy, share, print, sheet, status] = ['copy', 'share', 'print', 'sheet', 'said'].map(
    shown.element,
  );
  return { ...shown, sharing, controls: { copy, share, print }, sheet, status };
}

// Lets the promises of a click settle, and the status's delay pass.
const settled = (window) => window.happyDOM.waitUntilComplete();
const enabled = (controls) => Object.values(controls).map((control) => !control.disabled);

describe('sharing say', () => {
  test('empties the status, then says the text, so that the same text is read again', async (t) => {
    const { window, element } = await page(t);
    const status = element('said');
    status.textContent = 'Copied.';
    say(window, status, 'Copied.');
    assert.equal(status.textContent, '');
    await settled(window);
    assert.equal(status.textContent, 'Copied.');
  });
});

describe('sharing sheetTitle', () => {
  test("one character's sheet is titled by its second, more by how many and which", () => {
    for (const [seconds, title] of [
      [[7n], TITLE],
      [['9007199254740993'], 'Quillmoor: the character of second 9007199254740993'],
      [['1', '0'], 'Quillmoor: 2 characters, seconds 1 and 0'],
      [['3', '20', '1'], 'Quillmoor: 3 characters, seconds 3, 20 and 1'],
      [['4', '3', '2', '1'], 'Quillmoor: 4 characters, seconds 4, 3, 2 and 1'],
    ]) {
      assert.equal(sheetTitle(seconds), title, seconds.join());
    }
  });
});

describe('sharing offerSharing', () => {
  test('offer gives the character with its link, and withdraw takes it all away', async (t) => {
    const { window, controls, sheet, status, sharing } = await offered(t, { clipboard: 'refused' });
    assert.equal(sheet.textContent, KEPT_TEXT);
    assert.deepEqual(enabled(controls), [true, true, true]);
    // A refused copy shows the sheet and says so, which withdraw takes away too.
    controls.copy.click();
    await settled(window);
    sharing.withdraw();
    assert.deepEqual(enabled(controls), [false, false, false]);
    assert.deepEqual(
      [sheet.textContent, status.textContent, 'shown' in sheet.dataset],
      ['', '', false],
    );
  });

  test('Copy puts the character and its link on the clipboard, and says so', async (t) => {
    const { window, controls, sheet, status } = await offered(t);
    controls.copy.click();
    await settled(window);
    assert.equal(await window.navigator.clipboard.readText(), KEPT_TEXT);
    assert.equal(status.textContent, 'Copied.');
    assert.equal('shown' in sheet.dataset, false);
    assert.equal(window.getSelection().toString(), 'Quillmoor', 'the selection stays');
  });

  test('a refused clipboard shows the sheet selected alone, and says so', async (t) => {
    const { window, controls, sheet, status } = await offered(t, { clipboard: 'refused' });
    controls.copy.click();
    await settled(window);
    assert.equal('shown' in sheet.dataset, true);
    const selection = window.getSelection();
    const container = selection.getRangeAt(0).commonAncestorContainer;
    assert.deepEqual(
      [selection.rangeCount, container === sheet, selection.toString()],
      [1, true, KEPT_TEXT],
    );
    assert.match(status.textContent, /selected/);
  });

  // Each share sheet: whether Share is offered, and what the status says after it.
  for (const [share, hidden, said] of [
    ['missing', true, ''],
    ['sends', false, 'Shared.'],
    ['closed', false, ''],
  ]) {
    test(`a share sheet that is ${share}`, async (t) => {
      const shown = await offered(t, { share });
      const control = shown.controls.share;
      assert.equal(control.hidden, hidden);
      if (!hidden) {
        control.click();
        await settled(shown.window);
        const data = { title: TITLE, text: CHARACTER.join('\n'), url: LINK };
        assert.deepEqual(
          shown.share.mock.calls.map((call) => call.arguments),
          [[data]],
        );
      }
      assert.equal(shown.status.textContent, said);
    });
  }

  test("Print opens the browser's printing, and says so", async (t) => {
    const { window, controls, print, status } = await offered(t);
    controls.print.click();
    assert.equal(print.mock.callCount(), 1);
    await settled(window);
    assert.equal(status.textContent, 'Sent to print.');
  });
});
