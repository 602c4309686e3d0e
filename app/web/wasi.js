// The WASI functions that Quillmoor's module imports, for a page. The module is the program
// itself: it asks the calendar clock for its seed, writes its lines to descriptor 1 and reads
// descriptor 0 for the character that ends it. A page can't block while the person types, so the
// module comes transformed by binaryen's Asyncify: the read unwinds the module's stack back to
// runProgram, which waits for a line and then rewinds the stack into the same read. That works in
// every browser that runs WebAssembly, where JSPI (WebAssembly.Suspending) is in some only.

const WASI_SUCCESS = 0;
const WASI_EBADF = 8;
const WASI_ENOSYS = 52;
const WASI_ESPIPE = 70;
const WASI_CLOCK_REALTIME = 0;
const WASI_FILETYPE_CHARACTER_DEVICE = 2;
// Every right but seeking and telling, which a terminal doesn't have either.
const WASI_TERMINAL_RIGHTS = ~((1n << 2n) | (1n << 5n)) & 0xffffffffffffffffn;
const NANOSECONDS_PER_SECOND = 1000000000n;
const NANOSECONDS_PER_MILLISECOND = 1000000n;

const ASYNCIFY_UNWINDING = 1;
const ASYNCIFY_REWINDING = 2;
const WASM_PAGE_SIZE = 65536;

// Thrown by proc_exit to leave the module with its status.
class ProcessExit {
  constructor(status) {
    this.status = status;
  }
}

// Runs the module once and resolves to its exit status. The host gives the clock's nanoseconds
// (clockNanoseconds), takes the output's bytes (write), and hands out typed bytes (read), with
// waitForInput resolving once there are some.
async function runProgram(module, host) {
  let memory;
  let exports;
  let unwindData;
  const view = () => new DataView(memory.buffer);
  const bytesAt = (address, length) => new Uint8Array(memory.buffer, address, length);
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

  const preview1 = {
    clock_time_get(clock, precision, resultAddress) {
      const nanoseconds =
        clock === WASI_CLOCK_REALTIME
          ? host.clockNanoseconds()
          : BigInt(Math.round(performance.now() * 1e6));
      view().setBigUint64(resultAddress, nanoseconds, true);
      return WASI_SUCCESS;
    },
    fd_write(descriptor, iovs, count, writtenAddress) {
      if (descriptor !== 1 && descriptor !== 2) {
        return WASI_EBADF;
      }
      let written = 0;
      for (const piece of pieces(iovs, count)) {
        host.write(piece.slice());
        written += piece.length;
      }
      view().setUint32(writtenAddress, written, true);
      return WASI_SUCCESS;
    },
    fd_read(descriptor, iovs, count, readAddress) {
      if (descriptor !== 0) {
        return WASI_EBADF;
      }
      if (exports.asyncify_get_state() === ASYNCIFY_REWINDING) {
        exports.asyncify_stop_rewind();
      } else if (!host.hasInput()) {
        exports.asyncify_start_unwind(unwindData);
        return WASI_SUCCESS;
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
      return WASI_SUCCESS;
    },
    fd_fdstat_get(descriptor, statAddress) {
      if (!isConsole(descriptor)) {
        return WASI_EBADF;
      }
      const stat = view();
      stat.setUint8(statAddress, WASI_FILETYPE_CHARACTER_DEVICE);
      stat.setUint16(statAddress + 2, 0, true);
      stat.setBigUint64(statAddress + 8, WASI_TERMINAL_RIGHTS, true);
      stat.setBigUint64(statAddress + 16, 0n, true);
      return WASI_SUCCESS;
    },
    fd_seek: (descriptor) => (isConsole(descriptor) ? WASI_ESPIPE : WASI_EBADF),
    fd_close: (descriptor) => (isConsole(descriptor) ? WASI_SUCCESS : WASI_EBADF),
    // The program only polls a descriptor that said it would block, and these never do.
    poll_oneoff: () => WASI_ENOSYS,
    random_get(address, length) {
      // getRandomValues fills at most 65536 bytes at a time.
      for (let done = 0; done < length; done += WASM_PAGE_SIZE) {
        crypto.getRandomValues(bytesAt(address + done, Math.min(WASM_PAGE_SIZE, length - done)));
      }
      return WASI_SUCCESS;
    },
    proc_exit(status) {
      throw new ProcessExit(status);
    },
  };

  const instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: preview1 });
  exports = instance.exports;
  memory = exports.memory;
  // The unwound stack is kept in a page of its own past the program's memory, which the program
  // never grows: it allocates nothing. The first two words say where it starts and ends.
  unwindData = memory.grow(1) * WASM_PAGE_SIZE;
  view().setUint32(unwindData, unwindData + 8, true);
  view().setUint32(unwindData + 4, unwindData + WASM_PAGE_SIZE, true);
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

// The realtime clock held at a Unix second, as faketime -f holds a native program's. The clock
// counts unsigned 64-bit nanoseconds, so a second past that range is held at another second with
// the same low 32 bits: the program seeds its generator with those alone, so the character is the
// same.
function heldNanoseconds(second) {
  const nanoseconds = second * NANOSECONDS_PER_SECOND;
  if (nanoseconds < 1n << 64n) {
    return nanoseconds;
  }
  return (second & 0xffffffffn) * NANOSECONDS_PER_SECOND;
}

function liveNanoseconds() {
  return BigInt(Date.now()) * NANOSECONDS_PER_MILLISECOND;
}
