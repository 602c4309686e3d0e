// The Node launcher's own functions: which terminals take UTF-8, the terminal's writes, which lose
// and repeat nothing however a terminal or a pipe takes them, a Windows console's writes, what a
// module sees of its run, the one warning kept off the screen, and the terminals closed at the end.
// Usage: node --test quillmoor_test.mjs HOST_PROBE
//   HOST_PROBE is the module of tests/web/host_probe.c, which prints what its host gives it.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { EventEmitter, once } from 'node:events';
import {
  closeSync,
  constants,
  mkdtempSync,
  openSync,
  readFileSync,
  rmSync,
  writeSync,
} from 'node:fs';
import { devNull, tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import {
  closeTerminals,
  localeIsUtf8,
  runModule,
  takesUtf8,
  utf8TerminalWrite,
  writeAll,
} from '../../app/node/quillmoor.mjs';

const [probePath] = process.argv.slice(2);
const launcherUrl = new URL('../../app/node/quillmoor.mjs', import.meta.url).href;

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

// A stand-in for the stream of a Windows console, which Node writes as text: it keeps what it is
// written, and fails as a console that has gone does, with an error event.
function consoleStream() {
  const stream = new EventEmitter();
  stream.shown = [];
  stream.write = (text) => stream.shown.push(text) > 0;
  return stream;
}

// Runs the module text in a Node of its own, where LAUNCHER is the launcher's URL and PROBE the
// probe's path, and returns its lines of output and its status.
function inNode(code) {
  const script = `const LAUNCHER = ${JSON.stringify(launcherUrl)};
    const PROBE = ${JSON.stringify(probePath)};
    const { fstatSync, readFileSync } = await import('node:fs');
    ${code}`;
  const run = spawnSync(process.execPath, ['--input-type=module', '--eval', script], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  assert.equal(run.stderr, '');
  return { lines: run.stdout.split('\n').slice(0, -1), status: run.status };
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

  test('a terminal takes UTF-8 on Windows whatever the locale, elsewhere under a UTF-8 locale', () => {
    // The controlling side of a pseudo-terminal is a terminal, as the side a program writes is.
    const terminalDescriptor = openSync('/dev/ptmx', 'r+');
    const deviceDescriptor = openSync(devNull, 'r');
    try {
      const cases = [
        [terminalDescriptor, 'win32', {}, true],
        [terminalDescriptor, 'win32', { LANG: 'en_US.ISO-8859-1' }, true],
        [terminalDescriptor, 'linux', {}, false],
        [terminalDescriptor, 'linux', { LANG: 'C.UTF-8' }, true],
        [terminalDescriptor, 'darwin', { LC_ALL: 'en_US.UTF-8' }, true],
        [deviceDescriptor, 'win32', {}, false],
        [deviceDescriptor, 'linux', { LANG: 'C.UTF-8' }, false],
      ];
      for (const [descriptor, platform, env, utf8] of cases) {
        const name = `${descriptor === terminalDescriptor ? 'a terminal' : devNull} on ${platform}`;
        assert.equal(
          takesUtf8(descriptor, { env, platform }),
          utf8,
          `${name}, ${JSON.stringify(env)}`,
        );
      }
    } finally {
      closeSync(terminalDescriptor);
      closeSync(deviceDescriptor);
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
    // A reader held open lets the writing side open without blocking, and once a writer is
    // there the reader that cat is given opens at once, with no race with cat's own open.
    const held = openSync(pipe, constants.O_RDONLY | constants.O_NONBLOCK);
    const writing = openSync(pipe, constants.O_WRONLY | constants.O_NONBLOCK);
    const drained = openSync(pipe, constants.O_RDONLY);
    closeSync(held);
    const copy = openSync(join(folder, 'copy'), 'w');
    // Four times what a pipe holds, so that the first write fills it and leaves the rest.
    const bytes = Uint8Array.from({ length: 4 * 65536 }, (_, i) => i % 251);
    let writes = 0;
    let readerExit;
    const startReader = () => {
      const reader = spawn('cat', [], { stdio: [drained, copy, 'inherit'] });
      readerExit = once(reader, 'exit');
      closeSync(drained);
      closeSync(copy);
    };
    try {
      writeAll(writing, bytes, (...write) => {
        ++writes;
        const written = writeSync(...write);
        // cat starts once the pipe is full, so the writes after the first find it draining.
        if (readerExit === undefined) {
          startReader();
        }
        return written;
      });
    } finally {
      // The reader ends once the pipe has no writer left, even after a failed write.
      if (readerExit === undefined) {
        startReader();
      }
      closeSync(writing);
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
  // The count of written bytes that the last write gave, which it then sets back to 0.
  const takeWritten = (memory) => {
    const view = new DataView(memory.buffer);
    const count = view.getUint32(WRITTEN, true);
    view.setUint32(WRITTEN, 0, true);
    return count;
  };

  test("the program's Windows-1252 shows as UTF-8, and the program is told all its bytes went", () => {
    const memory = memoryWith([Uint8Array.of(0x48, 0xe9), Uint8Array.of(0x2e, 0x0a)]);
    const { write, shown } = terminal({ most: 1 });
    const fdWrite = utf8TerminalWrite([1], assert.fail, () => memory, {
      platform: 'linux',
      write: (descriptor, bytes) => writeAll(descriptor, bytes, write),
    });
    assert.equal(fdWrite(1, 0, 2, WRITTEN), WASI_ERRNO.SUCCESS);
    assert.equal(new TextDecoder().decode(Uint8Array.from(shown)), 'H\u00e9.\n');
    assert.equal(takeWritten(memory), 4);
  });

  test("on Windows the text goes to the console's stream, which a gone console can't end", () => {
    const memory = memoryWith([Uint8Array.of(0x48, 0xe9), Uint8Array.of(0x0a)]);
    const streams = { stdout: consoleStream(), stderr: consoleStream() };
    const fdWrite = utf8TerminalWrite([1, 2], assert.fail, () => memory, {
      platform: 'win32',
      streams,
      write: assert.fail,
    });
    for (const descriptor of [1, 2, 1]) {
      assert.equal(fdWrite(descriptor, 0, 2, WRITTEN), WASI_ERRNO.SUCCESS);
      assert.equal(takeWritten(memory), 3);
    }
    assert.deepEqual(streams.stdout.shown, ['H\u00e9\n', 'H\u00e9\n']);
    assert.deepEqual(streams.stderr.shown, ['H\u00e9\n']);
    for (const stream of Object.values(streams)) {
      assert.equal(stream.listenerCount('error'), 1);
      stream.emit('error', Object.assign(new Error('EPIPE'), { code: 'EPIPE' }));
    }
  });

  test("other descriptors go to WASI's own write", () => {
    const memory = memoryWith([Uint8Array.of(0xe9)]);
    const calls = [];
    const fdWrite = utf8TerminalWrite(
      [1],
      (...call) => calls.push(call) && WASI_ERRNO.SUCCESS,
      () => memory,
      { platform: 'linux', write: assert.fail },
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
      const fdWrite = utf8TerminalWrite([1], assert.fail, () => memory, {
        platform: 'linux',
        write: () => {
          throw Object.assign(new Error(code), { code });
        },
      });
      assert.equal(fdWrite(1, 0, 1, WRITTEN), errno, code);
    }
  });

  test("only WASI's own warning is kept off the screen while WASI loads, and only then", async () => {
    const emitWarning = process.emitWarning;
    const shown = [];
    const show = (...warning) => shown.push(warning);
    process.emitWarning = show;
    try {
      // No module at all: WASI is loaded and set up, then the module fails to compile.
      const running = runModule(new Uint8Array());
      const warnings = [
        ['WASI is an experimental feature and might change at any time', 'ExperimentalWarning'],
        [new Error('WASI, in the options form'), { type: 'ExperimentalWarning' }],
        ['Another feature is experimental', 'ExperimentalWarning'],
        ['WASI is deprecated', 'DeprecationWarning'],
        ['WASI, with no type'],
        [undefined, 'ExperimentalWarning'],
      ];
      for (const warning of warnings) {
        process.emitWarning(...warning);
      }
      await assert.rejects(running, WebAssembly.CompileError);
      assert.equal(process.emitWarning, show);
      assert.deepEqual(shown, warnings.slice(2));
    } finally {
      process.emitWarning = emitWarning;
    }
  });

  test('a module sees its name, its calendar clock held, its monotonic clock live, and its status', () => {
    const before = process.hrtime.bigint();
    const { lines, status } = inNode(`
      const { runModule } = await import(LAUNCHER);
      const status = await runModule(readFileSync(PROBE), { heldSeconds: 2n });
      console.log('returned', status);`);
    const after = process.hrtime.bigint();
    assert.equal(status, 0);
    assert.deepEqual(
      lines.filter((line) => !line.startsWith('monotonic ')),
      ['argument quillmoor', 'calendar 2000000000', 'returned 3'],
    );
    const monotonic = BigInt(lines.find((line) => line.startsWith('monotonic ')).split(' ')[1]);
    assert.ok(before <= monotonic && monotonic <= after, `${before} <= ${monotonic} <= ${after}`);
  });

  test('at the end the standard descriptors that are character devices are closed, on Windows none', () => {
    // Standard input is the null device, the other two are pipes.
    for (const [platform, open] of [
      ['linux', [false, true, true]],
      ['win32', [true, true, true]],
    ]) {
      const { lines } = inNode(`
        const { closeTerminals } = await import(LAUNCHER);
        closeTerminals(${JSON.stringify(platform)});
        const isOpen = (descriptor) => {
          try {
            return fstatSync(descriptor) !== undefined;
          } catch {
            return false;
          }
        };
        console.log(JSON.stringify([0, 1, 2].map(isOpen)));`);
      assert.deepEqual(lines, [JSON.stringify(open)], platform);
    }
  });
});
