// The Node launcher's own functions: which locales take UTF-8, and the terminal's writes, which
// lose and repeat nothing however a terminal or a pipe takes them.
// Usage: node --test quillmoor_test.mjs
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import {
  closeSync,
  constants,
  mkdtempSync,
  openSync,
  readFileSync,
  rmSync,
  writeSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { localeIsUtf8, utf8TerminalWrite, writeAll } from '../../app/node/quillmoor.mjs';

// WASI preview 1's own numbers for the errnos that the launcher returns, the places of their names
// in its errno enum (typenames.witx), written here so that a wrong number in the shared table shows.
const WASI_ERRNO = { SUCCESS: 0, BADF: 8, IO: 29, PIPE: 64 };

// A terminal that takes at most `most` bytes a write, refuses every other write as full, and
// after `failAfter` bytes fails as one that has hung up. Like Node's writeSync, it refuses a
// length that runs past the end of the bytes.
function terminal({ most = Infinity, full = false, failAfter = Infinity } = {}) {
  const shown = [];
  let calls = 0;
  const write = (descriptor, bytes, offset, length) => {
    ++calls;
    if (offset + length > bytes.length) {
      throw Object.assign(new RangeError('past the end'), { code: 'ERR_OUT_OF_RANGE' });
    }
    if (full && calls % 2 === 1) {
      throw Object.assign(new Error('EAGAIN'), { code: 'EAGAIN' });
    }
    if (shown.length >= failAfter) {
      throw Object.assign(new Error('EIO'), { code: 'EIO' });
    }
    const taken = Math.min(most, length, failAfter - shown.length);
    shown.push(...bytes.subarray(offset, offset + taken));
    return taken;
  };
  return { write, shown };
}

describe('quillmoor.mjs', () => {
  test('the locale is read as the C library reads it', () => {
    const cases = [
      [{ LANG: 'C.UTF-8' }, true],
      [{ LANG: 'en_GB.utf8' }, true],
      [{ LANG: 'de_DE.UTF-8@euro' }, true],
      [{ LANG: 'en_US.ISO-8859-1' }, false],
      [{ LANG: 'en_US' }, false],
      [{}, false],
      [{ LC_ALL: 'C', LANG: 'C.UTF-8' }, false],
      [{ LC_ALL: 'C.UTF-8', LANG: 'C' }, true],
      [{ LC_CTYPE: 'C.UTF-8', LANG: 'C' }, true],
      [{ LC_ALL: 'C', LC_CTYPE: 'C.UTF-8' }, false],
      [{ LC_ALL: '', LC_CTYPE: '', LANG: 'C.UTF-8' }, true],
      [{ LANG: 'UTF-8' }, false],
    ];
    for (const [env, utf8] of cases) {
      assert.equal(localeIsUtf8(env), utf8, JSON.stringify(env));
    }
  });

  test('a terminal that takes a few bytes at a time, and is full every other time, shows all once', () => {
    const bytes = new TextEncoder().encode('Harjel\u00e9.\nThe end.\n');
    const { write, shown } = terminal({ most: 3, full: true });
    writeAll(1, bytes, write);
    assert.deepEqual(Uint8Array.from(shown), bytes);
  });

  test('a terminal that hangs up keeps what it showed and is not written again', () => {
    const bytes = new TextEncoder().encode('0123456789');
    const { write, shown } = terminal({ most: 4, failAfter: 6 });
    assert.throws(() => writeAll(1, bytes, write), { code: 'EIO' });
    assert.deepEqual(Uint8Array.from(shown), bytes.subarray(0, 6));
  });

  test('a non-blocking pipe that is full takes the rest as its reader drains it', async (t) => {
    const folder = mkdtempSync(join(tmpdir(), 'quillmoor_test-'));
    t.after(() => rmSync(folder, { recursive: true }));
    const pipe = join(folder, 'pipe');
    execFileSync('mkfifo', [pipe]);
    // A reader held open lets the writing side open without blocking; cat reads it all.
    const held = openSync(pipe, constants.O_RDONLY | constants.O_NONBLOCK);
    const writing = openSync(pipe, constants.O_WRONLY | constants.O_NONBLOCK);
    const copy = openSync(join(folder, 'copy'), 'w');
    const reader = spawn('cat', [pipe], { stdio: ['ignore', copy, 'inherit'] });
    const readerExit = once(reader, 'exit');
    closeSync(copy);
    // Four times what a pipe holds at first, so that most writes find it full or nearly.
    const bytes = Uint8Array.from({ length: 4 * 65536 }, (_, i) => i % 251);
    let writes = 0;
    try {
      writeAll(writing, bytes, (...write) => {
        ++writes;
        return writeSync(...write);
      });
    } finally {
      // The reader ends once the pipe has no writer left, even after a failed write.
      closeSync(writing);
      closeSync(held);
    }
    assert.deepEqual(await readerExit, [0, null]);
    assert.ok(writes > 1, `${writes} writes`);
    assert.deepEqual(readFileSync(join(folder, 'copy')), Buffer.from(bytes));
  });

  // The program's memory with one write's iovec array at 0, its pieces after it, and the count
  // of written bytes at WRITTEN.
  const WRITTEN = 1000;
  function memoryWith(pieces) {
    const memory = new WebAssembly.Memory({ initial: 1 });
    const view = new DataView(memory.buffer);
    let at = 8 * pieces.length;
    pieces.forEach((piece, i) => {
      view.setUint32(8 * i, at, true);
      view.setUint32(8 * i + 4, piece.length, true);
      new Uint8Array(memory.buffer).set(piece, at);
      at += piece.length;
    });
    return memory;
  }
  const written = (memory) => new DataView(memory.buffer).getUint32(WRITTEN, true);

  test("the program's Windows-1252 shows as UTF-8, and the program is told all its bytes went", () => {
    const memory = memoryWith([Uint8Array.of(0x48, 0xe9), Uint8Array.of(0x2e, 0x0a)]);
    const { write, shown } = terminal({ most: 1 });
    const fdWrite = utf8TerminalWrite(
      [1],
      assert.fail,
      () => memory,
      (d, bytes) => writeAll(d, bytes, write),
    );
    assert.equal(fdWrite(1, 0, 2, WRITTEN), WASI_ERRNO.SUCCESS);
    assert.equal(new TextDecoder().decode(Uint8Array.from(shown)), 'H\u00e9.\n');
    assert.equal(written(memory), 4);
  });

  test("other descriptors go to WASI's own write", () => {
    const memory = memoryWith([Uint8Array.of(0xe9)]);
    const calls = [];
    const fdWrite = utf8TerminalWrite(
      [1],
      (...call) => calls.push(call) && WASI_ERRNO.SUCCESS,
      () => memory,
      assert.fail,
    );
    assert.equal(fdWrite(2, 0, 1, WRITTEN), WASI_ERRNO.SUCCESS);
    assert.deepEqual(calls, [[2, 0, 1, WRITTEN]]);
  });

  test('a failed write tells the program why', () => {
    for (const [code, errno] of [
      ['EIO', WASI_ERRNO.IO],
      ['EPIPE', WASI_ERRNO.PIPE],
      ['EBADF', WASI_ERRNO.BADF],
      ['ENOSPC', WASI_ERRNO.IO],
    ]) {
      const memory = memoryWith([Uint8Array.of(0x41)]);
      const fdWrite = utf8TerminalWrite(
        [1],
        assert.fail,
        () => memory,
        () => {
          throw Object.assign(new Error(code), { code });
        },
      );
      assert.equal(fdWrite(1, 0, 1, WRITTEN), errno, code);
    }
  });
});
