// The mutation run of the hosts' modules (stryker.config.mjs). `npm run mutate` brings the web
// build up to date and tries every mutant again, whatever the last run found, and its results
// become the tree's incremental file; with --changed, as the web stage of CI runs it, only the
// mutants whose code or tests have changed are tried again, from a copy of that file in the build.
//
// Stryker sees a change to a mutated module or a test file, but not to the other files that a
// test reads (its stand-ins, the page's template): the incremental file records those of each
// test file by digest, and a test file whose files have changed counts as changed. Of Stryker's
// file, only what an incremental run reads is kept, without the folder and the tools of the
// machine that made it, and each mutant takes a line of its own.
// Usage: node tools/mutate.mjs [--changed] [STRYKER_OPTION...]
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, normalize } from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import config, { BUILD } from '../stryker.config.mjs';

const run = (command, args) => spawnSync(command, args, { stdio: 'inherit' }).status ?? 1;

// The files of the tree that a test file imports or names by its own URL, at any depth, each by
// its digest; a mutated module is left to Stryker, which sees its changes itself.
function filesRead(testFile) {
  const found = {};
  const visit = (file) => {
    if (!/\.m?js$/.test(file)) {
      return;
    }
    const text = readFileSync(file, 'utf8');
    for (const [, path] of text.matchAll(/(?:\bfrom|\bimport\(|\bnew URL\()\s*'(\.\.?\/[^']+)'/g)) {
      const read = normalize(join(dirname(file), path));
      if (!(read in found) && !config.mutate.includes(read) && existsSync(read)) {
        found[read] = createHash('sha256').update(readFileSync(read)).digest('hex');
        visit(read);
      }
    }
  };
  visit(testFile);
  return Object.fromEntries(Object.entries(found).sort(([a], [b]) => (a < b ? -1 : 1)));
}

// Stryker's JSON with each file's fields, and each of its mutants and tests, on a line of its own,
// so that a run rewrites the lines of what it found changed.
function laidOut(value, indent = '') {
  const inner = `${indent}  `;
  if (Array.isArray(value) && value.some((item) => typeof item === 'object')) {
    return `[\n${value.map((item) => inner + JSON.stringify(item)).join(',\n')}\n${indent}]`;
  }
  if (typeof value === 'object' && value !== null && !Array.isArray(value) && indent.length < 6) {
    const fields = Object.entries(value).map(
      ([key, field]) => `${inner}${JSON.stringify(key)}: ${laidOut(field, inner)}`,
    );
    return `{\n${fields.join(',\n')}\n${indent}}`;
  }
  return JSON.stringify(value);
}

if (run('cmake', ['--build', BUILD]) !== 0) {
  process.exit(1);
}
const changed = process.argv[2] === '--changed';
const strykerOptions = process.argv.slice(changed ? 3 : 2);
const stryker = 'node_modules/.bin/stryker';

if (changed) {
  // A test file whose other files have changed loses its recorded text, and Stryker then tries
  // again every mutant that its tests reach. Without the tree's file (as in the source archive),
  // every mutant is tried.
  const copy = join(BUILD, 'mutation', 'incremental.json');
  mkdirSync(dirname(copy), { recursive: true });
  rmSync(copy, { force: true });
  if (existsSync(config.incrementalFile)) {
    const results = JSON.parse(readFileSync(config.incrementalFile, 'utf8'));
    for (const [testFile, entry] of Object.entries(results.testFiles ?? {})) {
      if (existsSync(testFile) && !isDeepStrictEqual(entry.reads ?? {}, filesRead(testFile))) {
        console.log(`${testFile}: a file that it reads has changed, so its tests count as changed`);
        entry.source = '';
      }
    }
    writeFileSync(copy, JSON.stringify(results));
  }
  process.exitCode = run(stryker, ['run', '--incrementalFile', copy, ...strykerOptions]);
} else {
  const before = existsSync(config.incrementalFile) && readFileSync(config.incrementalFile, 'utf8');
  const status = run(stryker, ['run', '--force', ...strykerOptions]);
  const written =
    existsSync(config.incrementalFile) && readFileSync(config.incrementalFile, 'utf8');
  // A run that stops before its results keeps the last ones, and their record of what was read.
  if (written === before) {
    process.exit(status);
  }
  const { schemaVersion, thresholds, files, testFiles } = JSON.parse(written);
  for (const [testFile, entry] of Object.entries(testFiles ?? {})) {
    entry.reads = filesRead(testFile);
  }
  writeFileSync(
    config.incrementalFile,
    `${laidOut({ schemaVersion, thresholds, files, testFiles })}\n`,
  );
  process.exitCode = status;
}
