// The npm package as it will be published: publint finds nothing in it, and published to a
// throw-away local registry (verdaccio), where `npm publish --dry-run` warns of nothing, it runs
// by `npx quillmoor` on a clean cache as a user will run it, printing the whole run and nothing
// on standard error.
// Usage: node publish_test.mjs PACKAGE.tgz PROMPT
//   PROMPT is the program's last line, which the run must end with.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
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

test('publint finds nothing in the package', () => {
  const publint = spawnSync(bin('publint'), ['run', packagePath, '--strict'], { encoding: 'utf8' });
  assert.equal(publint.status, 0, publint.stdout + publint.stderr);
  assert.match(publint.stdout, /All good!/);
});

// The registry, with a user's own configuration that holds nothing of this machine's, and an empty
// cache.
let registry;
let npm;
let env;
before(async () => {
  let url;
  ({ registry, url } = await startRegistry());
  const token = await addUser(url);
  const userConfig = join(work, 'npmrc');
  const host = url.replace(/^http:/, '');
  writeFileSync(userConfig, `registry=${url}\n${host}:_authToken=${token}\n`);
  env = {
    ...process.env,
    npm_config_userconfig: userConfig,
    npm_config_cache: join(work, 'cache'),
    npm_config_update_notifier: 'false',
  };
  npm = (args, input = '') => spawnSync('npm', args, { env, cwd: work, input, encoding: 'utf8' });
});
after(() => {
  registry?.kill();
  rmSync(work, { recursive: true, force: true });
});

test('`npm publish --dry-run` warns of nothing', () => {
  const dryRun = npm(['publish', '--dry-run', packagePath]);
  assert.equal(dryRun.status, 0, dryRun.stderr);
  assert.doesNotMatch(dryRun.stderr, /npm (warn|error)/i);
});

test('the package is published to the local registry', () => {
  const published = npm(['publish', packagePath]);
  assert.equal(published.status, 0, published.stderr);
});

test('`npx quillmoor` on a clean cache prints the whole run, and nothing on standard error', () => {
  const npx = spawnSync('npx', ['--yes', 'quillmoor'], {
    env,
    cwd: work,
    input: 'x\n',
    encoding: 'latin1',
  });
  assert.equal(npx.status, 0, npx.stderr);
  assert.ok(npx.stdout.endsWith(prompt), npx.stdout.slice(-200));
  assert.equal(npx.stderr, '');
});
