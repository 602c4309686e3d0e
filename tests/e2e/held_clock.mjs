// Runs the module through the launcher's own function with its clock held at a Unix second, the
// way the page holds it for a replay link: the launcher's command takes no option for it, as the
// program takes none.
// Usage: node held_clock.mjs LAUNCHER MODULE SECONDS
import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [launcher, modulePath, seconds] = process.argv.slice(2);
const { runModule } = await import(pathToFileURL(resolve(launcher)).href);
process.exitCode = await runModule(await readFile(modulePath), { heldSeconds: BigInt(seconds) });
