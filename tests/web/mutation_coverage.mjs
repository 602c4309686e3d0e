// Loaded into each Node process that a test of the mutation run starts (mutation_run.mjs), where
// no hook of Stryker's keeps what the hosts' modules covered: at its exit, in the first run that
// tells each test's coverage, it writes that coverage for the test's own.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

process.on('exit', () => {
  const namespace = globalThis[process.env.STRYKER_NAMESPACE ?? '__stryker__'];
  const covered = namespace?.mutantCoverage?.static;
  if (process.env.STRYKER_DRY_RUN === 'true' && covered !== undefined) {
    writeFileSync(
      join(process.env.QUILLMOOR_COVERAGE, `${process.pid}.json`),
      JSON.stringify(covered),
    );
  }
});
