// The page's console under Node, on stand-ins for its three elements: the program's output shown
// as Windows-1252 text, lines typed and pasted as a terminal hands them over, and a new run that
// starts clean, with the page's own Asyncified module.
// Usage: node console_test.mjs PAGE_MODULE
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { setTimeout as pause } from 'node:timers/promises';
import { heldNanoseconds } from '../../app/shared/replay-clock.mjs';
import { createConsole } from '../../app/web/console.mjs';
import { runProgram } from '../../app/web/wasi.mjs';

const module = new WebAssembly.Module(readFileSync(process.argv[2]));
globalThis.requestAnimationFrame ??= (callback) => setTimeout(callback, 0);
// A screen with a mouse, whose field takes the focus as the program waits.
globalThis.matchMedia ??= () => ({ matches: false });

// The console on stand-ins for the output, the form and its field.
function consoleOnStandIns() {
  const output = {
    textContent: '',
    append(text) {
      this.textContent += text;
    },
  };
  const form = new EventTarget();
  const field = Object.assign(new EventTarget(), {
    value: '',
    selectionStart: null,
    selectionEnd: null,
    focus() {},
  });
  const terminal = createConsole(output, form, field);
  const type = (line) => {
    field.value = line;
    form.dispatchEvent(new Event('submit', { cancelable: true }));
  };
  const paste = (text) => {
    const event = new Event('paste', { cancelable: true });
    event.clipboardData = { getData: () => text };
    field.dispatchEvent(event);
    return event.defaultPrevented;
  };
  return { output, field, terminal, type, paste };
}

const textOf = (bytes) => new TextDecoder().decode(bytes);

describe('console.mjs', () => {
  test('output is Windows-1252, even split between writes', () => {
    const { output, terminal } = consoleOnStandIns();
    terminal.write(Uint8Array.of(0x48, 0x61, 0x72, 0x6a, 0x65, 0x6c));
    terminal.write(Uint8Array.of(0xe9, 0x2e, 0x0a));
    assert.equal(output.textContent, 'Harjel\u00e9.\n');
  });

  test('typed lines are echoed and kept, in order, until the program reads them', () => {
    const { output, terminal, type } = consoleOnStandIns();
    type('  ');
    type('ab');
    assert.equal(output.textContent, '  \nab\n');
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
    // A paste without a break is the field's own.
    assert.ok(!paste('plain'));
  });

  test('a new run waits for a new line, whatever the last run left unread', async () => {
    const { terminal, type } = consoleOnStandIns();
    const host = { ...terminal, clockNanoseconds: () => heldNanoseconds(1797854400n) };
    const first = runProgram(module, host);
    await pause(0);
    type(`o${'a'.repeat(99)}`);
    assert.equal(await first, 0);
    assert.ok(terminal.hasInput(), 'the program reads less than the whole line');

    terminal.clear();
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
