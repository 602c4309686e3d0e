// The WASI functions that Quillmoor's module imports, for a page. The module is the program
// itself: it asks the calendar clock for its seed, writes its lines to descriptor 1 and reads
// descriptor 0 for the character that ends it. A page can't block while the person types, so the
// module comes transformed by binaryen's Asyncify: the read unwinds the module's stack back to
// runProgram, which waits for a line and then rewinds the stack into the same read. That works in
// every browser that runs WebAssembly, where JSPI (WebAssembly.Suspending) is in some only.

import {
  CLOCK,
  ERRNO,
  FILETYPE,
  NANOSECONDS_PER_MILLISECOND,
  RIGHTS,
} from '../shared/preview1.mjs';

// Every right but seeking and telling, which a terminal doesn't have either.
const TERMINAL_RIGHTS = RIGHTS.ALL & ~(RIGHTS.FD_SEEK | RIGHTS.FD_TELL);

const ASYNCIFY_UNWINDING = 1;
const ASYNCIFY_REWINDING = 2;
const WASM_PAGE_SIZE = 65536;
// A descriptor's stat: its type, flags and rights, and the rights that it hands on.
const FDSTAT_SIZE = 24;
// The most bytes that crypto.getRandomValues fills in one call.
const RANDOM_BYTES_AT_ONCE = 65536;

// Thrown by proc_exit to leave the module with its status.
class ProcessExit extends Error {
  constructor(status) {
    // Stryker disable next-line StringLiteral: runProgram catches it, so a debugger alone shows it
    super(`the program exited with status ${status}`);
    this.status = status;
  }
}

// The WASI functions of one run, on the module's memory and its Asyncify exports, which the run
// fills in once the module is instantiated: run.memory, run.exports and run.unwindData, where the
// unwound stack is kept. The host gives the clock's nanoseconds (clockNanoseconds), takes the
// output's bytes, which it may keep (write), and hands out typed bytes (read), with hasInput
// telling whether there are some.
export function wasiFunctions(host, run) {
  const view = () => new DataView(run.memory.buffer);
  const bytesAt = (address, length) => new Uint8Array(run.memory.buffer, address, length);
  // The pieces of an iovec array, as views of the module's memory.
  const pieces = (iovs, count) => {
    const found = [];
    for (let i = 0; i < count; ++i) {
      const address = view().getUint32(iovs + 8 * i, true);
      found.push(bytesAt(address, view().getUint32(iovs + 8 * i + 4, true)));
    }
    return found;
  };
  const isConsole = (descriptor) => descriptor >= 0 && descriptor <= 2;

  return {
    clock_time_get(clock, precision, resultAddress) {
      const nanoseconds =
        clock === CLOCK.REALTIME
          ? host.clockNanoseconds()
          : BigInt(Math.round(performance.now() * 1e6));
      view().setBigUint64(resultAddress, nanoseconds, true);
      return ERRNO.SUCCESS;
    },
    fd_write(descriptor, iovs, count, writtenAddress) {
      if (descriptor !== 1 && descriptor !== 2) {
        return ERRNO.BADF;
      }
      let written = 0;
      for (const piece of pieces(iovs, count)) {
        host.write(piece.slice());
        written += piece.length;
      }
      view().setUint32(writtenAddress, written, true);
      return ERRNO.SUCCESS;
    },
    fd_read(descriptor, iovs, count, readAddress) {
      if (descriptor !== 0) {
        return ERRNO.BADF;
      }
      if (run.exports.asyncify_get_state() === ASYNCIFY_REWINDING) {
        run.exports.asyncify_stop_rewind();
      } else if (!host.hasInput()) {
        run.exports.asyncify_start_unwind(run.unwindData);
        return ERRNO.SUCCESS;
      }
      let read = 0;
      for (const piece of pieces(iovs, count)) {
        const taken = host.read(piece.length);
        piece.set(taken);
        read += taken.length;
        if (taken.length < piece.length) {
          break;
        }
      }
      view().setUint32(readAddress, read, true);
      return ERRNO.SUCCESS;
    },
    fd_fdstat_get(descriptor, statAddress) {
      if (!isConsole(descriptor)) {
        return ERRNO.BADF;
      }
      // A terminal has no flags and no rights to hand on.
      bytesAt(statAddress, FDSTAT_SIZE).fill(0);
      view().setUint8(statAddress, FILETYPE.CHARACTER_DEVICE);
      view().setBigUint64(statAddress + 8, TERMINAL_RIGHTS, true);
      return ERRNO.SUCCESS;
    },
    fd_seek: (descriptor) => (isConsole(descriptor) ? ERRNO.SPIPE : ERRNO.BADF),
    fd_close: (descriptor) => (isConsole(descriptor) ? ERRNO.SUCCESS : ERRNO.BADF),
    // The program only polls a descriptor that said it would block, and these never do.
    poll_oneoff: () => ERRNO.NOSYS,
    random_get(address, length) {
      for (let done = 0; done < length;) {
        const most = Math.min(RANDOM_BYTES_AT_ONCE, length - done);
        crypto.getRandomValues(bytesAt(address + done, most));
        done += most;
      }
      return ERRNO.SUCCESS;
    },
    proc_exit(status) {
      throw new ProcessExit(status);
    },
  };
}

// Runs the module once and resolves to its exit status, with the host of wasiFunctions, whose
// waitForInput resolves once there is input.
export async function runProgram(module, host) {
  const run = {};
  const instance = new WebAssembly.Instance(module, {
    wasi_snapshot_preview1: wasiFunctions(host, run),
  });
  const { exports } = instance;
  const { memory } = exports;
  // The unwound stack is kept in a page of its own past the program's memory, which the program
  // never grows: it allocates nothing. The first two words say where it starts and ends.
  const unwindData = memory.buffer.byteLength;
  memory.grow(1);
  const view = new DataView(memory.buffer);
  view.setUint32(unwindData, unwindData + 8, true);
  view.setUint32(unwindData + 4, unwindData + WASM_PAGE_SIZE, true);
  Object.assign(run, { memory, exports, unwindData });
  try {
    exports._start();
    while (exports.asyncify_get_state() === ASYNCIFY_UNWINDING) {
      exports.asyncify_stop_unwind();
      await host.waitForInput();
      exports.asyncify_start_rewind(unwindData);
      exports._start();
    }
    return 0;
  } catch (failure) {
    if (failure instanceof ProcessExit) {
      return failure.status;
    }
    throw failure;
  }
}

// The realtime clock's nanoseconds now.
export function liveNanoseconds() {
  return BigInt(Date.now()) * NANOSECONDS_PER_MILLISECOND;
}
