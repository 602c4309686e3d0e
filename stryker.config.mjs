// StrykerJS's mutation run of the hosts' modules, under the tests that CTest labels hosts in the
// web build, each run again from Stryker's copy of the tree by tests/web/mutation_run.mjs with
// the command that CTest lists for it. The web build (cmake --workflow --preset web) comes first:
// the tests run the build's page module, program and replay tool.
import { execFileSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { relative, resolve } from 'node:path';

export const BUILD = 'build/web';
const RESULTS = `${BUILD}/mutation`;

// The hosts' modules, and the build's tools that make the page and the site, where every mutant
// is killed or marked equivalent. The two entries, the page's and the worker's, only hand the
// browser's globals to the modules that Node's tests run.
const MUTATED = [
  'app/node/quillmoor.mjs',
  'app/shared/preview1.mjs',
  'app/shared/replay_clock.mjs',
  'app/web/character.mjs',
  'app/web/console.mjs',
  'app/web/first_line_in_view.mjs',
  'app/web/join_site.mjs',
  'app/web/sharing.mjs',
  'app/web/qr_code.mjs',
  'app/web/kept_list.mjs',
  'app/web/carried.mjs',
  'app/web/group_sheet.mjs',
  'app/web/show_list.mjs',
  'app/web/shown_seconds.mjs',
  'app/web/release_cache.mjs',
  'app/web/page.mjs',
  'app/web/start_page.mjs',
  'app/web/static_routes.mjs',
  'app/web/service_worker.mjs',
  'app/web/site_files.mjs',
  'app/web/wasi.mjs',
  'app/web/worker_events.mjs',
  'tools/bundle.mjs',
  'tools/command.mjs',
  'tools/depfile.mjs',
  'tools/make-maskable-icon.mjs',
  'tools/make-page.mjs',
  'tools/make-site.mjs',
  'tools/site_icons.mjs',
];
const listed = new Set(MUTATED);
for (const folder of ['app/node', 'app/shared', 'app/web']) {
  for (const name of readdirSync(folder).filter((file) => file.endsWith('.mjs'))) {
    if (!listed.has(`${folder}/${name}`)) {
      throw new Error(`${folder}/${name} is a host module that stryker.config.mjs doesn't list`);
    }
  }
}

// The tests that CTest labels hosts, with their commands and what else changes how they run.
function hostTests() {
  let listing;
  try {
    listing = execFileSync(
      'ctest',
      ['--test-dir', BUILD, '--show-only=json-v1', '--label-regex', '^hosts$'],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] },
    );
  } catch (failure) {
    throw new Error(`no web build to test in ${BUILD}: cmake --workflow --preset web\n${failure}`);
  }
  const property = (test, name, otherwise) =>
    test.properties?.find((found) => found.name === name)?.value ?? otherwise;
  return JSON.parse(listing).tests.map((test) => ({
    name: test.name,
    command: test.command,
    environment: property(test, 'ENVIRONMENT', []),
    skipCode: property(test, 'SKIP_RETURN_CODE', null),
  }));
}

// A file that CTest runs again in another environment (the list's test in another time zone) is
// run here once, as CTest first lists it: Stryker takes one command per test file.
const fileOf = (test) => relative(process.cwd(), test.command[1]);
const tests = hostTests().filter(
  (test, index, all) => all.findIndex((other) => fileOf(other) === fileOf(test)) === index,
);
const testFiles = tests.map(fileOf);
if (tests.length === 0) {
  throw new Error(`no test of the hosts in ${BUILD}: cmake --workflow --preset web`);
}
// Stryker makes and removes this folder; the sandboxes of its runners are in it.
const TEMPORARY = `${RESULTS}/sandboxes`;
process.env.QUILLMOOR_HOST_TESTS = JSON.stringify({
  source: process.cwd(),
  temporary: resolve(TEMPORARY),
  tests,
});

export default {
  testRunner: 'tap',
  tap: {
    testFiles,
    nodeArgs: [
      '--require',
      '{{hookFile}}',
      '--test-reporter=tap',
      'tests/web/mutation_run.mjs',
      '{{testFile}}',
    ],
  },
  coverageAnalysis: 'perTest',
  mutate: MUTATED,
  // The copy of the tree needs only the modules, the tools and the tests; the build is read where
  // it is.
  ignorePatterns: ['/*', '!/app', '!/tests', '!/tools'],
  tempDirName: TEMPORARY,
  concurrency: 4,
  // The last full run's results (npm run mutate), from which a run tries again only the mutants
  // whose code or tests have changed; Stryker's name for the file, beside the tests it records.
  incremental: true,
  incrementalFile: 'tests/web/stryker-incremental.json',
  // Any mutant that no test kills, and that no comment marks equivalent, fails the run.
  thresholds: { high: 100, low: 100, break: 100 },
  reporters: ['clear-text', 'progress', 'html', 'json'],
  clearTextReporter: { reportScoreTable: true, reportTests: false },
  htmlReporter: { fileName: `${RESULTS}/mutation.html` },
  jsonReporter: { fileName: `${RESULTS}/mutation.json` },
};
