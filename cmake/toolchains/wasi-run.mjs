// Runs a WASI module of the build under Node for CTest, as qemu runs a cross-built program: with
// the command line's arguments and the whole file system open to it, so that a test finds its
// files by the absolute paths that the build gives it.
// Usage: node wasi-run.mjs MODULE [ARGUMENT...]
import { readFile } from 'node:fs/promises';
import { runModule } from '../../app/node/quillmoor.mjs';

const [modulePath, ...args] = process.argv.slice(2);
process.exitCode = await runModule(await readFile(modulePath), {
  args: [modulePath, ...args],
  preopens: { '/': '/' },
});
