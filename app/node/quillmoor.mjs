#!/usr/bin/env node
// Runs Quillmoor's WebAssembly module, quillmoor.wasm beside this file, under Node's WASI. The
// module is the program itself: it reads standard input and writes standard output as raw bytes,
// so the e acute stays the single byte 0xE9, and it ends with the program's own status, 0. Like
// the program, the launcher ignores its arguments. It needs Node 20 or later and nothing else.
import { readFile } from 'node:fs/promises';
import { realpathSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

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

const NANOSECONDS_PER_SECOND = 1000000000n;
const REALTIME_CLOCK = 0;

// Runs a WASI module and returns its exit status. The arguments and preopened folders are the
// module's own; heldSeconds holds its calendar clock at that Unix second, as faketime -f holds a
// native program's, so that a run can be replayed.
export async function runModule(bytes, { args = ['quillmoor'], preopens = {}, heldSeconds } = {}) {
  const wasi = await withoutWasiWarning(async () => {
    const { WASI } = await import('node:wasi');
    return new WASI({ version: 'preview1', args, env: {}, preopens, returnOnExit: true });
  });
  const imports = wasi.getImportObject();
  let memory;
  if (heldSeconds !== undefined) {
    const preview1 = { ...imports.wasi_snapshot_preview1 };
    const liveClock = preview1.clock_time_get;
    preview1.clock_time_get = (clock, precision, resultAddress) => {
      if (clock !== REALTIME_CLOCK) {
        return liveClock(clock, precision, resultAddress);
      }
      const held = BigInt(heldSeconds) * NANOSECONDS_PER_SECOND;
      new DataView(memory.buffer).setBigUint64(resultAddress, held, true);
      return 0;
    };
    imports.wasi_snapshot_preview1 = preview1;
  }
  const { instance } = await WebAssembly.instantiate(bytes, imports);
  memory = instance.exports.memory;
  return wasi.start(instance);
}

const launched =
  process.argv[1] && realpathSync(process.argv[1]) === fileURLToPath(import.meta.url);
if (launched) {
  const bytes = await readFile(new URL('./quillmoor.wasm', import.meta.url));
  process.exitCode = await runModule(bytes);
}
