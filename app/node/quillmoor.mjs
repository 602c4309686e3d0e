#!/usr/bin/env node
// Runs Quillmoor's WebAssembly module, quillmoor.wasm in the folder above this one (the npm
// package's, or the build's), under Node's WASI, with what it shares with the page in shared/,
// beside this folder. The module is the program itself: it reads standard input and writes standard
// output as raw bytes, in Windows-1252, and it ends with the program's own status, 0. On a terminal
// that takes UTF-8 (a UTF-8 locale, or any console on Windows) the launcher shows those bytes as
// UTF-8, so that the e acute shows as one, as the Windows build does by setting its console's code
// page; anywhere else the bytes go out as they stand. Like the program, the launcher ignores its
// arguments. It needs Node 20 or later and nothing else.
import { readFile } from 'node:fs/promises';
import { closeSync, fstatSync, realpathSync, writeSync } from 'node:fs';
import { isatty } from 'node:tty';
import { fileURLToPath } from 'node:url';
import { CLOCK, ERRNO } from '../shared/preview1.mjs';
import { heldNanoseconds } from '../shared/replay_clock.mjs';

// Node 20 warns that WASI is experimental as soon as it is used. That warning says nothing to the
// person who runs the program, so it alone is kept off the screen while WASI is loaded and set up;
// every other warning is shown.
async function withoutWasiWarning(work) {
  const emitWarning = process.emitWarning;
  process.emitWarning = (warning, ...details) => {
    const type = typeof details[0] === 'string' ? details[0] : details[0]?.type;
    if (type === 'ExperimentalWarning' && String(warning?.message ?? warning).startsWith('WASI')) {
      return;
    }
    emitWarning.call(process, warning, ...details);
  };
  try {
    return await work();
  } finally {
    process.emitWarning = emitWarning;
  }
}

// Whether the locale's character set is UTF-8, read as the C library reads it: LC_ALL, else
// LC_CTYPE, else LANG, each only where it is set and not empty.
export function localeIsUtf8(env) {
  // Stryker disable next-line StringLiteral: any text that names no UTF-8 reads as no locale
  const locale = env.LC_ALL || env.LC_CTYPE || env.LANG || '';
  return /\.utf-?8(@|$)/i.test(locale);
}

// Whether a descriptor is a terminal that shows UTF-8: a console on Windows, whose Node writes it
// as text, or elsewhere a terminal under a UTF-8 locale.
export function takesUtf8(descriptor, { env = process.env, platform = process.platform } = {}) {
  return isatty(descriptor) && (platform === 'win32' || localeIsUtf8(env));
}

const sleepCell = new Int32Array(new SharedArrayBuffer(4));
const WAIT_FOR_TERMINAL_MS = 5;

// Writes all the bytes to a descriptor, however many each write takes: a non-blocking terminal
// that is full is tried again a moment later, as a blocking write would wait. Any other failure
// throws, with the bytes before it written once and not again.
export function writeAll(descriptor, bytes, write = writeSync) {
  for (let done = 0; done < bytes.length;) {
    try {
      done += write(descriptor, bytes, done, bytes.length - done);
    } catch (failure) {
      if (failure.code !== 'EAGAIN') {
        throw failure;
      }
      Atomics.wait(sleepCell, 0, 0, WAIT_FOR_TERMINAL_MS);
    }
  }
}

// The errno that the program sees for a failed write to a terminal.
function errnoOf(failure) {
  return { EPIPE: ERRNO.PIPE, EBADF: ERRNO.BADF }[failure.code] ?? ERRNO.IO;
}

// A WASI fd_write that shows the program's Windows-1252 bytes as UTF-8 on the given descriptors,
// and hands every other write to WASI's own. A write that fails reports the failure, as the
// terminal's own would, and the program carries on to its status, as it does natively. The
// platform and its standard streams are the process's unless given, so that a test can stand in
// for a Windows console.
export function utf8TerminalWrite(
  descriptors,
  wasiWrite,
  memoryOf,
  { write = writeAll, platform = process.platform, streams = process } = {},
) {
  const decoder = new TextDecoder('windows-1252');
  const encoder = new TextEncoder();
  const onWindows = platform === 'win32';
  return (descriptor, iovs, count, writtenAddress) => {
    if (!descriptors.includes(descriptor)) {
      return wasiWrite(descriptor, iovs, count, writtenAddress);
    }
    const memory = memoryOf();
    const view = new DataView(memory.buffer);
    let text = '';
    let written = 0;
    for (let i = 0; i < count; ++i) {
      const address = view.getUint32(iovs + 8 * i, true);
      const length = view.getUint32(iovs + 8 * i + 4, true);
      text += decoder.decode(new Uint8Array(memory.buffer, address, length));
      written += length;
    }
    try {
      if (onWindows) {
        // Node writes a Windows console as UTF-16 text, in order with the program's reads; a
        // console that has gone fails the stream, which must not end the program.
        const stream = descriptor === 1 ? streams.stdout : streams.stderr;
        if (stream.listenerCount('error') === 0) {
          stream.on('error', () => {});
        }
        stream.write(text);
      } else {
        write(descriptor, encoder.encode(text));
      }
    } catch (failure) {
      return errnoOf(failure);
    }
    view.setUint32(writtenAddress, written, true);
    return ERRNO.SUCCESS;
  };
}

// Runs a WASI module and returns its exit status. The arguments and preopened folders are the
// module's own; heldSeconds holds its calendar clock at that Unix second, as faketime -f holds a
// native program's, so that a run can be replayed.
export async function runModule(bytes, { args = ['quillmoor'], preopens = {}, heldSeconds } = {}) {
  const wasi = await withoutWasiWarning(async () => {
    const { WASI } = await import('node:wasi');
    return new WASI({ version: 'preview1', args, env: {}, preopens, returnOnExit: true });
  });
  const imports = wasi.getImportObject();
  const preview1 = { ...imports.wasi_snapshot_preview1 };
  let memory;
  if (heldSeconds !== undefined) {
    const liveClock = preview1.clock_time_get;
    preview1.clock_time_get = (clock, precision, resultAddress) => {
      if (clock !== CLOCK.REALTIME) {
        return liveClock(clock, precision, resultAddress);
      }
      const held = heldNanoseconds(heldSeconds);
      new DataView(memory.buffer).setBigUint64(resultAddress, held, true);
      return ERRNO.SUCCESS;
    };
  }
  const terminals = [1, 2].filter((descriptor) => takesUtf8(descriptor));
  preview1.fd_write = utf8TerminalWrite(terminals, preview1.fd_write, () => memory);
  imports.wasi_snapshot_preview1 = preview1;
  const { instance } = await WebAssembly.instantiate(bytes, imports);
  memory = instance.exports.memory;
  return wasi.start(instance);
}

// Closes the standard descriptors that are character devices, as a terminal is, hung up or not,
// once the program has written all it will. Node 20 gives a terminal back its settings at exit, and
// aborts when the terminal has hung up by then (https://github.com/nodejs/node/issues/51519),
// which it can do at any moment up to the last: a closed descriptor it leaves alone. Elsewhere
// than on Windows, whose console Node writes later, the launcher has changed no terminal's
// settings.
export function closeTerminals(platform = process.platform) {
  if (platform === 'win32') {
    return;
  }
  // Each has a status: Node opens the null device on any that starts closed, and the program
  // closes none.
  for (const descriptor of [0, 1, 2]) {
    if (fstatSync(descriptor).isCharacterDevice()) {
      closeSync(descriptor);
    }
  }
}

const launched =
  process.argv[1] && realpathSync(process.argv[1]) === fileURLToPath(import.meta.url);

if (launched) {
  const bytes = await readFile(new URL('../quillmoor.wasm', import.meta.url));
  process.exitCode = await runModule(bytes);
  closeTerminals();
}
