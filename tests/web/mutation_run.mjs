// Runs one test of the hosts' modules as CTest runs it, but on the tree that it is started in (the
// mutation run's copy, whose modules carry the mutants) and with the build's own artefacts, and
// tells the outcome as TAP. The tests come from stryker.config.mjs, as CTest lists them, in
// QUILLMOOR_HOST_TESTS, with the folder for the run's own files. A Node test is imported into this
// process, whose preloaded hook keeps what the modules covered; any other test is run, and what
// its Node processes covered is added.
// Usage: node -r HOOK --test-reporter=tap mutation_run.mjs TEST_FILE
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { extname, join, relative, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const testFile = process.argv[2];
const { source, temporary, tests } = JSON.parse(process.env.QUILLMOOR_HOST_TESTS);
const test = tests.find((listed) => relative(source, listed.command[1]) === testFile);
if (test === undefined) {
  throw new Error(`${testFile} is not among CTest's tests of the hosts' modules`);
}
const tree = process.cwd();

// The test's own file and any host module that it is given, such as the launcher that
// e2e.web.launcher lays out around the build's module, are this tree's; the build's, and the
// source's tools, stay where they are.
const HOSTS = join(source, 'app', '/');
function fromThisTree(argument) {
  if (argument === test.command[1]) {
    return join(tree, testFile);
  }
  return argument.startsWith(HOSTS) ? join(tree, relative(source, argument)) : argument;
}

const [program, ...args] = test.command.map(fromThisTree);
const environment = Object.fromEntries(test.environment.map((entry) => entry.split(/=(.*)/s, 2)));

// A test that fails before it reports, as a module that can't load does, fails as one test.
function reportAlone(ok, detail) {
  console.log(`TAP version 13\n${ok ? 'ok' : 'not ok'} 1 - ${test.name}${detail}\n1..1`);
}

// What the Node processes that the test starts cover (a Node test may start some too) is kept
// by the collector, each in a file of its own in this folder.
const coverage = mkdtempSync(join(temporary, 'coverage-'));
const collector = resolve(tree, 'tests/web/mutation_coverage.mjs');
const collected = {
  QUILLMOOR_COVERAGE: coverage,
  NODE_OPTIONS: `${process.env.NODE_OPTIONS ?? ''} --import=${pathToFileURL(collector)}`,
};

if (extname(testFile) === '.mjs') {
  Object.assign(process.env, environment, collected);
  process.argv.splice(1, Infinity, ...args);
  // Once the tests have run, and before the exit at which Stryker's hook tells the coverage.
  process.once('beforeExit', () => {
    addCoverage(coverage);
    rmSync(coverage, { recursive: true, force: true });
  });
  try {
    await import(pathToFileURL(args[0]).href);
  } catch (failure) {
    reportAlone(false, `\n  # ${String(failure.stack ?? failure).replaceAll('\n', '\n  # ')}`);
    process.exitCode = 1;
  }
} else {
  const run = spawnSync(program, args, {
    env: { ...process.env, ...environment, ...collected },
    stdio: ['ignore', 2, 2],
  });
  addCoverage(coverage);
  rmSync(coverage, { recursive: true, force: true });
  if (run.status === test.skipCode) {
    reportAlone(true, ' # SKIP');
  } else {
    reportAlone(run.status === 0, run.status === 0 ? '' : ` # exit status ${run.status}`);
    process.exitCode = run.status === 0 ? 0 : 1;
  }
}

// Adds what the test's Node processes covered, each in a file of its own, to this process's.
function addCoverage(folder) {
  const namespace = (globalThis[process.env.STRYKER_NAMESPACE ?? '__stryker__'] ??= {});
  namespace.mutantCoverage ??= { static: {}, perTest: {} };
  const covered = namespace.mutantCoverage.static;
  for (const file of readdirSync(folder)) {
    for (const [mutant, hits] of Object.entries(JSON.parse(readFileSync(join(folder, file))))) {
      covered[mutant] = (covered[mutant] ?? 0) + hits;
    }
  }
}
