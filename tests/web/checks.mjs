// What the browser tests share: starting an engine or skipping the test, a static host, the
// whole run of a second as the replay tool prints it, and where two texts differ.
import { execFileSync, spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { ENGINES, startEngine } from './engines.mjs';

// Ends the test as skipped, which CTest takes from status 77, saying why.
export function skip(reason) {
  console.log(`skipped: ${reason}`);
  process.exit(77);
}

// Ends the test as skipped where the named engine, or the npm packages that drive it, are
// missing; to be called before any test starts, since node:test's own status would be 0.
export async function skipUnlessStartable(name) {
  const entry = ENGINES[name];
  if (entry === undefined) {
    throw new Error(`no engine ${name}: ${Object.keys(ENGINES).join(', ')}`);
  }
  if (entry.programs() === undefined) {
    skip(`${name} is not installed (Debian's ${entry.debianPackage}), or there is no display`);
  }
  if (entry.driver === 'puppeteer') {
    await import('puppeteer-core').catch((failure) => skip(`${failure.message} (npm ci)`));
  }
}

// Starts the named engine, or ends the test as skipped, saying why, where it or the packages
// that drive it are missing.
export async function startEngineOrSkip(name, options) {
  await skipUnlessStartable(name);
  const { engine } = await startEngine(name, options);
  console.log(`${name}: ${engine.version}`);
  return engine;
}

// A static host (static_host.mjs) serving the folder on the port, in a process of its own that a
// test can kill as a host goes away.
export async function startStaticHost(folder, port) {
  const host = spawn(
    process.execPath,
    [join(dirname(fileURLToPath(import.meta.url)), 'static_host.mjs'), folder, String(port)],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  await new Promise((listening, failed) => {
    host.stdout.once('data', listening);
    host.once('exit', () => failed(new Error('the static host ended before it listened')));
  });
  return host;
}

export async function killHost(host) {
  if (host.exitCode !== null || host.signalCode !== null) {
    return;
  }
  const ended = new Promise((done) => host.once('exit', done));
  host.kill('SIGKILL');
  await ended;
}

// The whole run of a second as text, decoded as Windows-1252, from the replay tool, which RUNNER
// runs (a module of the same build).
export function replayOf(replayProfile, runner) {
  const runs = new Map();
  return (second) => {
    if (!runs.has(second)) {
      const bytes = execFileSync(runner[0], [
        ...runner.slice(1),
        replayProfile,
        'musl',
        second,
        '--framed',
      ]);
      runs.set(second, new TextDecoder('windows-1252').decode(bytes));
    }
    return runs.get(second);
  };
}

// Where the first difference between two texts is, for a failed comparison.
export function difference(shown, expected) {
  let at = 0;
  while (at < shown.length && shown[at] === expected[at]) {
    ++at;
  }
  const around = (text) => JSON.stringify(text.slice(Math.max(0, at - 30), at + 30));
  return `at character ${at}: shown ${around(shown)}, expected ${around(expected)}`;
}

export const secondOfReplay = (href) => new URLSearchParams(href ?? '').get('second');
