// The mutation run of the hosts' modules (stryker.config.mjs) for `npm run mutate`: the web build
// brought up to date, then every mutant tried again, whatever the last run found. Its results
// become the incremental file in the tree, from which CI's run tries again only the mutants whose
// code or tests have changed; of that file, only what such a run reads is kept, without the
// folder and the tools of the machine that made it, and formatted as the tree's JSON is.
// Usage: node tools/mutate.mjs [STRYKER_OPTION...]
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { format, resolveConfig } from 'prettier';
import config, { BUILD } from '../stryker.config.mjs';

const run = (command, args) => spawnSync(command, args, { stdio: 'inherit' }).status ?? 1;

if (run('cmake', ['--build', BUILD]) !== 0) {
  process.exit(1);
}
const status = run('node_modules/.bin/stryker', ['run', '--force', ...process.argv.slice(2)]);
const { schemaVersion, thresholds, files, testFiles } = JSON.parse(
  readFileSync(config.incrementalFile, 'utf8'),
);
const kept = JSON.stringify({ schemaVersion, thresholds, files, testFiles });
const options = {
  ...(await resolveConfig(config.incrementalFile)),
  filepath: config.incrementalFile,
};
writeFileSync(config.incrementalFile, await format(kept, options));
process.exitCode = status;
