// The page's WASI functions under Node, without a browser: the page's own Asyncified module run
// through them at held seconds prints exactly the whole run that musl's generator gives for that
// second, keeps waiting through blank lines and ends on a character. A missing import or a
// function missing from the module's waiting list fails at once, with its error. Each function
// is also called alone on a memory, for what the program's runs leave out: other descriptors,
// short reads, the other clock, long random draws, an exit status and a trap.
// Usage: node wasi_test.mjs PAGE_MODULE REPLAY_PROFILE RUNNER...
//   PAGE_MODULE is the page's Asyncified module; RUNNER runs the replay tool, a module of the same
//   build.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { heldNanoseconds, LAST_SECOND } from '../../app/shared/replay_clock.mjs';
import { liveNanoseconds, runProgram, wasiFunctions } from '../../app/web/wasi.mjs';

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

  test('a line longer than the program reads at once ends the run on its first letter, even after blanks', async () => {
    // The program reads its input 64 bytes at a time at most.
    const expected = runOf(1797854400n);
    for (const line of [`o${'a'.repeat(99)}`, `${' '.repeat(70)}x`]) {
      const host = scriptedHost(1797854400n, [line]);
      assert.equal(await run(host), 0, JSON.stringify(line));
      assert.deepEqual(Buffer.from(host.output), expected);
      assert.equal(host.waits.length, 1, 'the run waited past the line');
    }
  });
});

// The numbers that WASI preview 1 gives these values, which the C library reads.
const WASI = {
  SUCCESS: 0,
  BADF: 8,
  NOSYS: 52,
  SPIPE: 70,
  CHARACTER_DEVICE: 2,
  // Every right but fd_seek (bit 2) and fd_tell (bit 5), which a terminal lacks too.
  TERMINAL_RIGHTS: 0xffffffffffffffdbn,
};

// The WASI functions on a memory of their own, outside any module. The host holds its clock,
// keeps each write, and hands out the given chunks, one a read and at most what the read asks.
function wasiOnMemory(chunks = []) {
  const memory = new WebAssembly.Memory({ initial: 4 });
  const writes = [];
  const host = {
    clockNanoseconds: () => heldNanoseconds(1797854400n),
    write: (bytes) => writes.push(bytes),
    hasInput: () => true,
    read(most) {
      const chunk = new TextEncoder().encode(chunks.shift() ?? '');
      if (chunk.length > most) {
        chunks.unshift(new TextDecoder().decode(chunk.subarray(most)));
      }
      return chunk.subarray(0, most);
    },
  };
  const run = { memory, exports: { asyncify_get_state: () => 0 }, unwindData: 0 };
  const bytes = new Uint8Array(memory.buffer);
  const view = new DataView(memory.buffer);
  // Lays out an iovec array at `at` for pieces of the given lengths, from `at + 256` on.
  const iovecs = (at, lengths) => {
    let address = at + 256;
    lengths.forEach((length, i) => {
      view.setUint32(at + 8 * i, address, true);
      view.setUint32(at + 8 * i + 4, length, true);
      address += length;
    });
  };
  const text = (address, length) =>
    new TextDecoder().decode(bytes.subarray(address, address + length));
  return { wasi: wasiFunctions(host, run), bytes, view, writes, iovecs, text };
}

// A module that runProgram can run, with nothing but a memory, an Asyncify state that never
// unwinds, and the given body of _start, which may call WASI's proc_exit as function 0.
function moduleOfStart(body) {
  const name = (text) => [text.length, ...new TextEncoder().encode(text)];
  const section = (id, ...content) => [id, content.length, ...content];
  const I32 = 0x7f;
  const FUNCTION_TYPE = 0x60;
  return new WebAssembly.Module(
    Uint8Array.from([
      ...[0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00],
      // The types: (i32) -> (), () -> () and () -> i32.
      ...section(1, 3, FUNCTION_TYPE, 1, I32, 0, FUNCTION_TYPE, 0, 0, FUNCTION_TYPE, 0, 1, I32),
      ...section(2, 1, ...name('wasi_snapshot_preview1'), ...name('proc_exit'), 0x00, 0),
      // _start, then asyncify_get_state.
      ...section(3, 2, 1, 2),
      ...section(5, 1, 0x00, 1),
      ...section(
        7,
        3,
        ...name('memory'),
        0x02,
        0,
        ...name('_start'),
        0x00,
        1,
        ...name('asyncify_get_state'),
        0x00,
        2,
      ),
      // Their code: the body, and a state of 0, normal.
      ...section(10, 2, body.length + 2, 0, ...body, 0x0b, 4, 0, 0x41, 0, 0x0b),
    ]),
  );
}

describe('wasi.mjs, each function alone', () => {
  test('the console is descriptors 0 to 2, a terminal that writes 1 and 2 and reads 0', () => {
    // Each descriptor, whether it is the console's, and whether it writes and reads; -1 is
    // descriptor 2^32 - 1, as WebAssembly hands an i32 over.
    const cases = [
      [0, true, false, true],
      [1, true, true, false],
      [2, true, true, false],
      [3, false, false, false],
      [-1, false, false, false],
    ];
    for (const [descriptor, onConsole, writes, reads] of cases) {
      const { wasi, bytes, view, iovecs } = wasiOnMemory(['x']);
      const consoleErrno = (errno) => (onConsole ? errno : WASI.BADF);
      bytes.fill(0xaa, 1000, 1024);
      assert.equal(
        wasi.fd_fdstat_get(descriptor, 1000),
        consoleErrno(WASI.SUCCESS),
        `${descriptor}`,
      );
      if (onConsole) {
        assert.equal(view.getUint8(1000), WASI.CHARACTER_DEVICE);
        assert.equal(view.getUint16(1002, true), 0, 'the flags');
        assert.equal(view.getBigUint64(1008, true), WASI.TERMINAL_RIGHTS, 'the rights');
        assert.equal(view.getBigUint64(1016, true), 0n, 'the inherited rights');
      } else {
        assert.ok(
          bytes.subarray(1000, 1024).every((byte) => byte === 0xaa),
          'the stat is left',
        );
      }
      assert.equal(wasi.fd_seek(descriptor, 0n, 0, 1100), consoleErrno(WASI.SPIPE));
      assert.equal(wasi.fd_close(descriptor), consoleErrno(WASI.SUCCESS));
      iovecs(0, [1]);
      assert.equal(wasi.fd_write(descriptor, 0, 1, 1200), writes ? WASI.SUCCESS : WASI.BADF);
      assert.equal(wasi.fd_read(descriptor, 0, 1, 1200), reads ? WASI.SUCCESS : WASI.BADF);
    }
    assert.equal(wasiOnMemory().wasi.poll_oneoff(0, 0, 0, 0), WASI.NOSYS);
  });

  test('a write hands the host a copy of each piece, and tells the program every byte went', () => {
    const { wasi, bytes, view, writes, iovecs, text } = wasiOnMemory();
    iovecs(0, [2, 0, 3]);
    bytes.set(new TextEncoder().encode('Harje'), 256);
    view.setUint32(1000, 0xffffffff, true);
    assert.equal(wasi.fd_write(1, 0, 3, 1000), WASI.SUCCESS);
    assert.equal(view.getUint32(1000, true), 5);
    bytes.fill(0, 256, 261);
    assert.deepEqual(
      writes.map((piece) => new TextDecoder().decode(piece)),
      ['Ha', '', 'rje'],
      `the host kept views of the memory: ${text(256, 5)}`,
    );
  });

  test('a read fills the pieces in order, and stops at the first that it leaves short', () => {
    const { wasi, bytes, view, iovecs, text } = wasiOnMemory(['abcdef', 'ab\n', 'cd\n']);
    iovecs(0, [2, 4]);
    assert.equal(wasi.fd_read(0, 0, 2, 1000), WASI.SUCCESS);
    assert.equal(view.getUint32(1000, true), 6);
    assert.equal(text(256, 6), 'abcdef');
    bytes.fill(0, 256, 264);
    iovecs(0, [4, 4]);
    assert.equal(wasi.fd_read(0, 0, 2, 1000), WASI.SUCCESS);
    assert.equal(view.getUint32(1000, true), 3);
    assert.equal(text(256, 8), 'ab\n\0\0\0\0\0', 'the next line was read into the second piece');
  });

  test("the realtime clock is the host's, the monotonic one performance's", () => {
    const { wasi, view } = wasiOnMemory();
    assert.equal(wasi.clock_time_get(0, 1000n, 1000), WASI.SUCCESS);
    assert.equal(view.getBigUint64(1000, true), heldNanoseconds(1797854400n));
    const before = BigInt(Math.floor(performance.now() * 1e6));
    assert.equal(wasi.clock_time_get(1, 1000n, 1000), WASI.SUCCESS);
    const after = BigInt(Math.ceil(performance.now() * 1e6));
    const monotonic = view.getBigUint64(1000, true);
    assert.ok(before <= monotonic && monotonic <= after, `${before} <= ${monotonic} <= ${after}`);
  });

  test('the live clock reads the time of day in nanoseconds', () => {
    const before = BigInt(Date.now()) * 1000000n;
    const live = liveNanoseconds();
    const after = BigInt(Date.now()) * 1000000n;
    assert.ok(before <= live && live <= after, `${before} <= ${live} <= ${after}`);
  });

  test('random bytes fill a range longer than one draw gives, and nothing around it', () => {
    const { wasi, bytes } = wasiOnMemory();
    const [address, length, margin] = [4096, 2 * 65536 + 100, 1024];
    assert.equal(wasi.random_get(address, length), WASI.SUCCESS);
    // A run of 256 zero bytes comes by chance once in 2^2048.
    for (let block = address; block < address + length; block += 256) {
      const end = Math.min(block + 256, address + length);
      assert.ok(
        bytes.subarray(block, end).some((byte) => byte !== 0),
        `bytes from ${block}`,
      );
    }
    assert.ok(
      bytes.subarray(address - margin, address).every((byte) => byte === 0),
      'before',
    );
    const past = address + length;
    assert.ok(
      bytes.subarray(past, past + margin).every((byte) => byte === 0),
      'after',
    );
  });

  test('the held clock reads the true nanoseconds, and past 64 bits the same low 32 bits', () => {
    const cases = [
      [0n, 0n],
      [4294967296n, 4294967296000000000n],
      [18446744073n, 18446744073000000000n],
      [18446744074n, (18446744074n % 4294967296n) * 1000000000n],
      [LAST_SECOND, (LAST_SECOND % 4294967296n) * 1000000000n],
    ];
    for (const [second, nanoseconds] of cases) {
      assert.equal(heldNanoseconds(second), nanoseconds, `${second}`);
    }
  });

  test("a run ends with the program's exit status, and fails with its trap", async () => {
    const I32_CONST = 0x41;
    const CALL = 0x10;
    const UNREACHABLE = 0x00;
    const host = scriptedHost(0n, []);
    assert.equal(await runProgram(moduleOfStart([I32_CONST, 3, CALL, 0]), host), 3);
    await assert.rejects(runProgram(moduleOfStart([UNREACHABLE]), host), WebAssembly.RuntimeError);
  });
});
