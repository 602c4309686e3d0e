// The npm package as it will be published: publint finds nothing in it, and published to a
// throw-away local registry (verdaccio), where `npm publish --dry-run` warns of nothing, it runs
// by `npx quillmoor` on a clean cache as a user will run it, printing the whole run and nothing
// on standard error.
// Usage: node publish_test.mjs PACKAGE.tgz PROMPT
//   PROMPT is the program's last line, which the run must end with.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { check, finish } from './checks.mjs';
import { freePort } from './engines.mjs';

const [packageArgument, prompt] = process.argv.slice(2);
const packagePath = resolve(packageArgument);
const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const bin = (name) => join(root, 'node_modules/.bin', name);
const work = mkdtempSync(join(tmpdir(), 'quillmoor-publish-'));

// Starts verdaccio on its own storage, with no uplink, so that it serves what is published to it
// and nothing else; resolves to its address once it answers.
async function startRegistry() {
  const port = await freePort();
  const config = join(work, 'verdaccio.yaml');
  writeFileSync(
    config,
    [
      `storage: ${join(work, 'storage')}`,
      'auth:',
      '  htpasswd:',
      `    file: ${join(work, 'htpasswd')}`,
      'uplinks: {}',
      'packages:',
      "  '**':",
      '    access: $all',
      '    publish: $authenticated',
      'log: { type: stdout, format: pretty, level: error }',
      '',
    ].join('\n'),
  );
  const registry = spawn(bin('verdaccio'), ['--config', config, '--listen', `127.0.0.1:${port}`], {
    stdio: ['ignore', 'ignore', 'ignore'],
  });
  const url = `http://127.0.0.1:${port}/`;
  for (let tries = 0; tries < 200; ++tries) {
    try {
      if ((await fetch(`${url}-/ping`)).ok) {
        return { registry, url };
      }
    } catch {
      // Not listening yet.
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  registry.kill();
  throw new Error('verdaccio did not answer within 20 s');
}

// A user of the registry, made as npm adduser makes one; resolves to its token.
async function addUser(url) {
  const response = await fetch(`${url}-/user/org.couchdb.user:table`, {
    method: 'PUT',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ name: 'table', password: 'a throw-away password' }),
  });
  const answer = await response.json();
  if (!response.ok || typeof answer.token !== 'string') {
    throw new Error(`the registry made no user: ${JSON.stringify(answer)}`);
  }
  return answer.token;
}

const publint = spawnSync(bin('publint'), ['run', packagePath, '--strict'], { encoding: 'utf8' });
check(
  'publint finds nothing in the package',
  publint.status === 0 && /All good!/.test(publint.stdout),
  publint.stdout + publint.stderr,
);

const { registry, url } = await startRegistry();
try {
  const token = await addUser(url);
  // A user's own configuration, with nothing of this machine's, and an empty cache.
  const userConfig = join(work, 'npmrc');
  const host = url.replace(/^http:/, '');
  writeFileSync(userConfig, `registry=${url}\n${host}:_authToken=${token}\n`);
  const env = {
    ...process.env,
    npm_config_userconfig: userConfig,
    npm_config_cache: join(work, 'cache'),
    npm_config_update_notifier: 'false',
  };
  const npm = (args, input = '') =>
    spawnSync('npm', args, { env, cwd: work, input, encoding: 'utf8' });

  const dryRun = npm(['publish', '--dry-run', packagePath]);
  check(
    '`npm publish --dry-run` warns of nothing',
    dryRun.status === 0 && !/npm (warn|error)/i.test(dryRun.stderr),
    dryRun.stderr,
  );
  const published = npm(['publish', packagePath]);
  check('the package is published to the local registry', published.status === 0, published.stderr);

  const npx = spawnSync('npx', ['--yes', 'quillmoor'], {
    env,
    cwd: work,
    input: 'x\n',
    encoding: 'latin1',
  });
  check(
    '`npx quillmoor` on a clean cache prints the whole run',
    npx.status === 0 && npx.stdout.endsWith(prompt),
    `status ${npx.status}: ${npx.stdout.slice(-200)}`,
  );
  check('`npx quillmoor` prints nothing on standard error', npx.stderr === '', npx.stderr);
} finally {
  registry.kill();
  rmSync(work, { recursive: true, force: true });
}
finish();
