// What the build's tools share as commands: options by name, each given once and required unless
// it is said to be optional or to repeat, and one way to fail, with the tool's name and the reason
// on the standard error and the status 1. A tool's work is its module's functions, which the
// tests import; its command runs only where Node was started with the tool itself.
import { realpathSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

// The options' values by name, and the positional arguments where the tool takes some.
// Stryker disable next-line ArrayDeclaration: a default option that no command line gives is idle
export function readOptions(args, { required, optional = [], repeated = [], positionals = false }) {
  const options = {};
  for (const name of [...required, ...optional]) {
    options[name] = { type: 'string' };
  }
  for (const name of repeated) {
    options[name] = { type: 'string', multiple: true };
  }
  const given = parseArgs({ args, options, allowPositionals: positionals });
  // parseArgs leaves out an option that isn't given, so each is looked for by name.
  for (const name of required) {
    if (given.values[name] === undefined) {
      throw new Error(`--${name} is not given`);
    }
  }
  return { options: given.values, positionals: given.positionals };
}

// A budget in bytes, written as a whole number above 0.
export function budgetOf(text) {
  if (!/^[1-9][0-9]*$/.test(text)) {
    throw new Error(`the budget is a number of bytes, not ${text}`);
  }
  return Number(text);
}

// Runs the tool's main function on the command line's arguments, where Node was started with the
// tool's module, not with a test or an --eval that imports it.
export function runAsCommand(meta, tool, main) {
  const started = process.argv[1];
  if (started === undefined || realpathSync(started) !== fileURLToPath(meta.url)) {
    return;
  }
  new Promise((resolve) => resolve(main(process.argv.slice(2)))).catch((failure) => {
    console.error(`${tool}: ${failure.message}`);
    process.exit(1);
  });
}
