// The page's console under Node, on stand-ins for its three elements: the program's output shown
// as Windows-1252 text, lines typed and pasted as a terminal hands them over, the field's focus
// while the program waits, and a new run that starts clean, with the page's own Asyncified module.
// Usage: node console_test.mjs PAGE_MODULE
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { setTimeout as pause } from 'node:timers/promises';
import { heldNanoseconds } from '../../app/shared/replay_clock.mjs';
import { createConsole } from '../../app/web/console.mjs';
import { runProgram } from '../../app/web/wasi.mjs';

const module = new WebAssembly.Module(readFileSync(process.argv[2]));
globalThis.requestAnimationFrame = (callback) => setTimeout(callback, 0);

// Stands in for an element's events. A listener's error fails the test that dispatched the
// event, where Node's EventTarget would report it after the test has ended.
function standInElement(fields) {
  const listeners = {};
  return Object.assign(
    {
      addEventListener: (type, listener) => (listeners[type] ??= []).push(listener),
      dispatchEvent(event) {
        for (const listener of listeners[event.type] ?? []) {
          listener(event);
        }
        return !event.defaultPrevented;
      },
    },
    fields,
  );
}

// The console on stand-ins for the output, which keeps each text appended, the form and its field,
// on a screen whose pointer is a mouse (fine) or a finger (coarse).
function consoleOnStandIns({ pointer = 'fine' } = {}) {
  const output = {
    textContent: '',
    appended: [],
    append(text) {
      this.appended.push(text);
      this.textContent += text;
    },
  };
  const form = standInElement({});
  const field = standInElement({
    value: '',
    selectionStart: null,
    selectionEnd: null,
    focused: [],
    focus(options) {
      this.focused.push(options);
    },
  });
  globalThis.matchMedia = (query) => ({ matches: query === `(pointer: ${pointer})` });
  const terminal = createConsole(output, form, field);
  const type = (line) => {
    field.value = line;
    form.dispatchEvent(new Event('submit', { cancelable: true }));
  };
  // A paste of the text as the clipboard holds it, as plain text alone; without a text, a paste
  // that carries no clipboard.
  const paste = (text) => {
    const event = new Event('paste', { cancelable: true });
    if (text !== undefined) {
      event.clipboardData = { getData: (type) => ({ text, 'text/plain': text })[type] ?? '' };
    }
    field.dispatchEvent(event);
    return event.defaultPrevented;
  };
  return { output, field, terminal, type, paste };
}

const textOf = (bytes) => new TextDecoder().decode(bytes);

describe('console.mjs', () => {
  test('output is Windows-1252, and an empty write appends nothing', () => {
    const { output, terminal } = consoleOnStandIns();
    terminal.write(Uint8Array.of(0x48, 0x61, 0x72, 0x6a, 0x65, 0x6c));
    terminal.write(new Uint8Array(0));
    terminal.write(Uint8Array.of(0xe9, 0x2e, 0x0a));
    assert.deepEqual(output.appended, ['Harjel', '\u00e9.\n']);
  });

  test('typed lines are echoed and kept, in order, until the program reads them', () => {
    const { output, field, terminal, type } = consoleOnStandIns();
    type('  ');
    type('ab');
    assert.equal(output.textContent, '  \nab\n');
    assert.equal(field.value, '', 'the field keeps a sent line');
    assert.ok(terminal.hasInput());
    assert.equal(textOf(terminal.read(2)), '  ');
    assert.equal(textOf(terminal.read(64)), '\nab\n');
    assert.ok(!terminal.hasInput());
  });

  test('a pasted block sends each whole line, and what follows the last break stays', () => {
    const { output, field, terminal, paste } = consoleOnStandIns();
    field.value = 'be';
    field.selectionStart = field.selectionEnd = 1;
    assert.ok(paste('gin\n  \nab\ncd'));
    assert.equal(output.textContent, 'bgin\n  \nab\n');
    assert.equal(textOf(terminal.read(64)), 'bgin\n  \nab\n');
    assert.equal(field.value, 'cde');
    // A paste without a break is the field's own, and so is one that carries no clipboard.
    assert.ok(!paste('plain'));
    assert.ok(!paste());
    assert.equal(output.textContent, 'bgin\n  \nab\n');
  });

  test("the field takes the focus in the frame after the program waits, but for a finger's", async () => {
    // The page stays where it is as the field takes the focus.
    for (const [pointer, focuses] of [
      ['fine', [{ preventScroll: true }]],
      ['coarse', []],
    ]) {
      const { field, terminal } = consoleOnStandIns({ pointer });
      terminal.waitForInput();
      assert.deepEqual(field.focused, [], `${pointer}: focused before the frame`);
      await pause(0);
      assert.deepEqual(field.focused, focuses, pointer);
    }
  });

  test('a new run waits for a new line, whatever the last run left unread', async () => {
    const { output, terminal, type } = consoleOnStandIns();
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

  test('the end of input ends a waiting run, after what was typed, and a new run waits again', async () => {
    const { output, terminal, type } = consoleOnStandIns();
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
