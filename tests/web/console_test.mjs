// The page's console under Node, on the page's own output, form and field: the program's output
// shown as Windows-1252 text, lines typed and pasted as a terminal hands them over, the prompt
// line kept in sight as they are echoed, the field's focus while the program waits, and a new run
// that starts clean, with the page's own Asyncified module.
// Usage: node console_test.mjs PAGE_MODULE
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { setTimeout as pause } from 'node:timers/promises';
import { heldNanoseconds } from '../../app/shared/replay_clock.mjs';
import { createConsole } from '../../app/web/console.mjs';
import { runProgram } from '../../app/web/wasi.mjs';
import { pageWindow } from './stand_ins.mjs';

const module = new WebAssembly.Module(readFileSync(process.argv[2]));

// The console on the page's elements, on a screen whose pointer is a mouse, or a finger's where
// touch is true; the field's focus calls are kept.
function consoleOnPage(t, { touch = false } = {}) {
  const window = pageWindow(t, 'https://quillmoor.test/', { touch });
  const [output, form, field] = ['output', 'line', 'typed'].map((id) =>
    window.document.getElementById(id),
  );
  const focus = t.mock.method(field, 'focus');
  const terminal = createConsole(window, output, form, field);
  const type = (line) => {
    field.value = line;
    form.requestSubmit();
  };
  // A paste of the text as the clipboard holds it, as plain text alone; without a text, a paste
  // that carries no clipboard.
  const paste = (text) => {
    const clipboardData = text === undefined ? null : new window.DataTransfer();
    clipboardData?.setData('text/plain', text);
    const event = new window.ClipboardEvent('paste', { clipboardData, cancelable: true });
    field.dispatchEvent(event);
    return event.defaultPrevented;
  };
  return { window, output, field, focus, terminal, type, paste };
}

const textOf = (bytes) => new TextDecoder().decode(bytes);

describe('console.mjs', () => {
  test('output is Windows-1252, and an empty write appends nothing', (t) => {
    const { output, terminal } = consoleOnPage(t);
    terminal.write(Uint8Array.of(0x48, 0x61, 0x72, 0x6a, 0x65, 0x6c));
    terminal.write(new Uint8Array(0));
    terminal.write(Uint8Array.of(0xe9, 0x2e, 0x0a));
    assert.deepEqual(
      [...output.childNodes].map((text) => text.data),
      ['Harjel', '\u00e9.\n'],
    );
  });

  test('typed lines are echoed and kept, in order, until the program reads them', (t) => {
    const { output, field, terminal, type } = consoleOnPage(t);
    type('  ');
    type('ab');
    assert.equal(output.textContent, '  \nab\n');
    assert.equal(field.value, '', 'the field keeps a sent line');
    assert.ok(terminal.hasInput());
    assert.equal(textOf(terminal.read(2)), '  ');
    assert.equal(textOf(terminal.read(64)), '\nab\n');
    assert.ok(!terminal.hasInput());
  });

  test('a pasted block sends each whole line, and what follows the last break stays', (t) => {
    const { output, field, terminal, paste } = consoleOnPage(t);
    field.value = 'be';
    field.setSelectionRange(1, 1);
    assert.ok(paste('gin\n  \nab\ncd'));
    assert.equal(output.textContent, 'bgin\n  \nab\n');
    assert.equal(textOf(terminal.read(64)), 'bgin\n  \nab\n');
    assert.equal(field.value, 'cde');
    // A paste without a break is the field's own, and so is one that carries no clipboard.
    assert.ok(!paste('plain'));
    assert.ok(!paste());
    assert.equal(output.textContent, 'bgin\n  \nab\n');
  });

  test('an echo keeps the prompt line in sight for the person typing there, typed or pasted', (t) => {
    const { window, output, field, terminal, type, paste } = consoleOnPage(t);
    const form = window.document.getElementById('line');
    const scrolled = t.mock.method(form, 'scrollIntoView', () => {
      assert.ok(output.textContent.endsWith('\n'), 'after the echo, which moves it');
    });
    const calls = () => scrolled.mock.calls.map((call) => call.arguments);
    field.focus();
    type('ab');
    paste('c\nd');
    assert.deepEqual(calls(), [[{ block: 'nearest' }], [{ block: 'nearest' }]]);
    // Elsewhere, the person is reading or tapping there: the page stays where it is.
    scrolled.mock.resetCalls();
    field.blur();
    type('e');
    assert.deepEqual(calls(), []);
    assert.equal(textOf(terminal.read(64)), 'ab\nc\ne\n');
  });

  test("the field takes the focus in the frame after the program waits, but for a finger's", async (t) => {
    // The page stays where it is as the field takes the focus.
    for (const [touch, focuses] of [
      [false, [[{ preventScroll: true }]]],
      [true, []],
    ]) {
      const { window, focus, terminal } = consoleOnPage(t, { touch });
      terminal.waitForInput();
      const calls = () => focus.mock.calls.map((call) => call.arguments);
      assert.deepEqual(calls(), [], `touch ${touch}: focused before the frame`);
      await new Promise((resolve) => window.requestAnimationFrame(resolve));
      assert.deepEqual(calls(), focuses, `touch ${touch}`);
    }
  });

  test('a control pressed from the keyboard keeps the focus as the program waits', async (t) => {
    // New character, pressed from the keyboard: the field would take a screen reader's speech
    // away from the character to itself. Pressed by a pointer, it gives the focus to the field.
    for (const [how, detail, focuses] of [
      ['the keyboard', 0, []],
      ['a pointer', 1, [[{ preventScroll: true }]]],
    ]) {
      const { window, focus, terminal } = consoleOnPage(t);
      const again = window.document.getElementById('again');
      again.focus();
      again.dispatchEvent(new window.MouseEvent('click', { detail, bubbles: true }));
      terminal.waitForInput();
      await new Promise((resolve) => window.requestAnimationFrame(resolve));
      assert.deepEqual(
        focus.mock.calls.map((call) => call.arguments),
        focuses,
        how,
      );
    }
  });

  test('a new run waits for a new line, whatever the last run left unread', async (t) => {
    const { output, terminal, type } = consoleOnPage(t);
    const host = { ...terminal, clockNanoseconds: () => heldNanoseconds(1797854400n) };
    const first = runProgram(module, host);
    await pause(0);
    type(`o${'a'.repeat(99)}`);
    assert.equal(await first, 0);
    assert.ok(terminal.hasInput(), 'the program reads less than the whole line');

    terminal.clear();
    assert.equal(output.textContent, '', 'the last run stays on the page');
    let ended = false;
    const second = runProgram(module, host).then((status) => {
      ended = true;
      return status;
    });
    await pause(200);
    assert.ok(!ended, 'the new run ended on what the last one left');
    type('x');
    assert.equal(await second, 0);
  });

  test('the end of input ends a waiting run, after what was typed, and a new run waits again', async (t) => {
    const { output, terminal, type } = consoleOnPage(t);
    const host = { ...terminal, clockNanoseconds: () => heldNanoseconds(1797854400n) };
    const run = runProgram(module, host);
    await pause(0);
    type('  ');
    const shown = output.textContent;
    terminal.endInput();
    assert.equal(await run, 0);
    assert.equal(output.textContent, shown, 'nothing is echoed for the end of input');
    assert.equal(terminal.read(64).length, 0, 'the blank line was read before the end');

    terminal.clear();
    let ended = false;
    const next = runProgram(module, host).then((status) => {
      ended = true;
      return status;
    });
    await pause(200);
    assert.ok(!ended, 'the end of the last run ended the new one');
    terminal.endInput();
    assert.equal(await next, 0);
  });
});
