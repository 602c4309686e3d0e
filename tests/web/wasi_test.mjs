// The page's WASI functions under Node, without a browser: the page's own Asyncified module run
// through them at held seconds prints exactly the whole run that musl's generator gives for that
// second, keeps waiting through blank lines and ends on a character. A missing import or a
// function missing from the module's waiting list fails at once, with its error.
// Usage: node wasi_test.mjs PAGE_MODULE REPLAY_PROFILE RUNNER...
//   PAGE_MODULE is the page's Asyncified module; RUNNER runs the replay tool, a module of the same
//   build.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { heldNanoseconds, LAST_SECOND } from '../../app/shared/replay-clock.mjs';
import { runProgram } from '../../app/web/wasi.mjs';

const [modulePath, replayProfile, ...runner] = process.argv.slice(2);
const module = new WebAssembly.Module(readFileSync(modulePath));
// Longer than any run takes, short of CTest's timeout: a run that is still waiting then fails.
const RUN_LIMIT_MS = 5000;

// The whole run of a second, as the replay tool prints it, as bytes.
const runOf = (second) =>
  execFileSync(runner[0], [...runner.slice(1), replayProfile, 'musl', String(second), '--framed']);

// A host whose clock is held at a second, whose output is kept, and whose person types each of
// the lines once the program waits for one.
function scriptedHost(second, lines) {
  const output = [];
  const waits = [];
  let typed = new Uint8Array(0);
  const left = [...lines];
  return {
    output,
    waits,
    clockNanoseconds: () => heldNanoseconds(second),
    write: (bytes) => output.push(...bytes),
    hasInput: () => typed.length > 0,
    read(most) {
      const taken = typed.slice(0, most);
      typed = typed.slice(taken.length);
      return taken;
    },
    waitForInput() {
      waits.push(output.length);
      return new Promise((resolve) => {
        if (left.length > 0) {
          setTimeout(() => {
            typed = new TextEncoder().encode(`${left.shift()}\n`);
            resolve();
          }, 0);
        }
      });
    },
  };
}

// Runs the program, failing once it has waited past the limit.
async function run(host) {
  let timer;
  const limit = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error('the program still waits')), RUN_LIMIT_MS);
  });
  try {
    return await Promise.race([runProgram(module, host), limit]);
  } finally {
    clearTimeout(timer);
  }
}

describe('wasi.mjs', () => {
  // The epoch, 2026-12-21 12:00:00, the first second past 2^31, the first past 2^32 (seed 0),
  // musl's seed with the most topic draws, the first second whose nanoseconds are past 2^64, and
  // the last second of a signed 64-bit time.
  const seconds = [0n, 1797854400n, 2147483648n, 4294967296n, 4240408716n, 18446744074n];
  for (const second of [...seconds, LAST_SECOND]) {
    test(`at second ${second}, the whole run, waiting through blank lines to a character`, async () => {
      const host = scriptedHost(second, ['  ', '', 'x']);
      assert.equal(await run(host), 0);
      const expected = runOf(second);
      assert.deepEqual(Buffer.from(host.output), expected);
      // Each wait came with the whole profile shown, and the blank lines kept it waiting.
      assert.deepEqual(host.waits, [expected.length, expected.length, expected.length]);
    });
  }

  test('a line longer than the program reads at once still ends the run on its first letter', async () => {
    const host = scriptedHost(1797854400n, [`o${'a'.repeat(99)}`]);
    assert.equal(await run(host), 0);
    assert.deepEqual(Buffer.from(host.output), runOf(1797854400n));
  });
});
