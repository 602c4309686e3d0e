// One trial of the site's page left open in a real browser on the screen reader's desktop
// (desktop.mjs), as a person leaves it: the site opened by its address, its character finished
// with a letter, New character pressed a few times with real keys, then left alone. It logs, into
// the folder, each request that the host hears, with its headers, the window's title when it
// changes, and the browser's processes when they change; the browser's profile and output stay
// there, and MOZ_LOG and MOZ_LOG_FILE may be given in the browser's environment. Trials side by
// side each need an Orca of their own, which the others' check for another Orca must not find: a
// copy of /usr/bin/orca under another name, without that check, first on PATH as orca, does.
// Usage: node reload_trial.mjs ENGINE SITE FOLDER SECONDS [PREFERENCE=JSON]...
//   ENGINE is firefox or chromium; each PREFERENCE is Firefox's. QUILLMOOR_TRIAL_ENV (JSON) adds
//   to the browser's environment, and QUILLMOOR_TRIAL_PRESSES is how many times New character is
//   pressed (3).
import { spawn, execFileSync } from 'node:child_process';
import { appendFileSync, createReadStream, mkdirSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { freePort } from '../engines.mjs';
import { SITE_FILES } from '../../../app/web/site_files.mjs';
import { FIREFOX_PREFERENCES, findProgram, pause, startDesktop } from './desktop.mjs';

const [engineName, site, folder, secondsText, ...prefArgs] = process.argv.slice(2);
mkdirSync(folder, { recursive: true });
const started = Date.now();
const log = (line) => {
  const text = `${((Date.now() - started) / 1000).toFixed(1)} ${line}`;
  appendFileSync(join(folder, 'trial.log'), `${text}\n`);
  console.log(text);
};

const TYPES = Object.fromEntries(SITE_FILES.map((entry) => [extname(entry.file), entry.type]));
const port = await freePort();
const server = createServer((request, response) => {
  const { pathname } = new URL(request.url, 'http://host');
  log(`REQUEST ${request.method} ${request.url} ${JSON.stringify(request.headers)}`);
  let file = join(site, normalize(decodeURIComponent(pathname)));
  if (pathname.endsWith('/')) {
    file = join(file, 'index.html');
  }
  try {
    statSync(file);
  } catch {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, {
    'content-type': TYPES[extname(file)] ?? 'application/octet-stream',
    'cache-control': 'max-age=600',
  });
  createReadStream(file).pipe(response);
});
await new Promise((done) => server.listen(port, '127.0.0.1', done));

// The desktop's preferences, and any that the command line sets.
const PREFS = { ...FIREFOX_PREFERENCES };
for (const arg of prefArgs) {
  const at = arg.indexOf('=');
  PREFS[arg.slice(0, at)] = JSON.parse(arg.slice(at + 1));
}

const desktop = await startDesktop(join(folder, 'desktop'));
const profile = join(folder, 'profile');
mkdirSync(profile, { recursive: true });
let args;
let program;
if (engineName === 'firefox') {
  program = findProgram('firefox-esr');
  writeFileSync(
    join(profile, 'user.js'),
    Object.entries(PREFS)
      .map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`)
      .join(''),
  );
  args = ['--no-remote', '--new-instance', '--profile', profile, 'about:blank'];
} else {
  program = findProgram('chromium');
  args = [
    `--user-data-dir=${profile}`,
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-gpu',
    '--password-store=basic',
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    'about:blank',
  ];
}
const env = { ...desktop.env, ...JSON.parse(process.env.QUILLMOOR_TRIAL_ENV ?? '{}') };
const browser = spawn(program, args, {
  env,
  stdio: ['ignore', 'pipe', 'pipe'],
});
browser.stdout.on('data', (chunk) => appendFileSync(join(folder, 'browser.out'), chunk));
browser.stderr.on('data', (chunk) => appendFileSync(join(folder, 'browser.err'), chunk));
browser.on('exit', (code, signal) => log(`BROWSER EXIT ${code} ${signal}`));

// The browser's processes and their descendants, by pid and kind.
const processes = () => {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,args='])
    .toString()
    .split('\n')
    .filter(Boolean)
    .map((line) =>
      line
        .trim()
        .match(/^(\d+)\s+(\d+)\s+(.*)$/)
        .slice(1),
    );
  const ours = new Set([String(browser.pid)]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [pid, ppid] of rows) {
      if (ours.has(ppid) && !ours.has(pid)) {
        ours.add(pid);
        grown = true;
      }
    }
  }
  return rows
    .filter(([pid]) => ours.has(pid) && pid !== String(browser.pid))
    .map(([pid, , args]) => `${pid}:${args.split(' ').slice(-1)[0]}`)
    .sort()
    .join(' ');
};

await pause(8000);
log('opening');
await desktop.key('ctrl+l');
await pause(500);
await desktop.type(`http://127.0.0.1:${port}/`);
await desktop.key('Return');
const title = () => desktop.windowName('second');
let last = '';
for (let i = 0; i < 200 && !/second [0-9]+/.test(last); ++i) {
  last = await title();
  await pause(100);
}
log(`TITLE ${last}`);
await pause(3000);
await desktop.key('x');
await pause(1200);
await desktop.key('Return');
await pause(3000);
const presses = Number(process.env.QUILLMOOR_TRIAL_PRESSES ?? 3);
for (let i = 0; i < presses; ++i) {
  await desktop.key('Return');
  await pause(2000);
  log(`PRESSED, TITLE ${await title()}`);
}
let lastProcesses = processes();
log(`PROCESSES ${lastProcesses}`);
const end = Date.now() + Number(secondsText) * 1000;
while (Date.now() < end) {
  await pause(1000);
  const now = await title();
  if (now !== last) {
    log(`TITLE ${now}`);
    last = now;
  }
  const running = processes();
  if (running !== lastProcesses) {
    log(`PROCESSES ${running}`);
    lastProcesses = running;
  }
}
log('done');
browser.kill('SIGTERM');
await pause(3000);
browser.kill('SIGKILL');
server.close();
await desktop.stop();
process.exit(0);
