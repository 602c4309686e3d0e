// The static hosts that the site's tests serve it from, behind one small interface: nginx, Apache
// and lighttpd as Debian sets them up to serve files, Python's http.server, npm's serve with its
// defaults, and the project's own test host (static_host.mjs), which misbehaves on purpose by a
// habit. Each runs in the
// foreground, in a process group of its own, on 127.0.0.1 alone. The three servers read Debian's
// own configuration at each start, with only the listen address, the document root and the pid,
// log and temp paths changed to a folder of the host's own; a Debian file that no longer has the
// line to change stops the start rather than serve on port 80.
//
// A folder's URL without its slash (/tables/quillmoor?second=3): nginx, Apache, lighttpd and
// Python answer a 301 to the URL with the slash, the query kept; nginx and Apache send the whole
// URL, lighttpd and Python the path alone. The test host answers 404 to it, or by its habit
// (strip-slash serves the folder's index.html there, and sends the slash away). serve, with its
// "clean URLs", serves the folder's index.html there as well as at the folder's URL, and sends
// index.html to index, and index to the folder without its slash, each without the query.
//
// What may surprise:
// - Debian's /etc/nginx/mime.types (nginx 1.22) has no .webmanifest, so nginx serves the
//   manifest as application/octet-stream. See https://github.com/nginx/nginx/pull/729.
// - Apache compresses pages (mod_deflate, enabled by default) and gives each compressed answer an
//   ETag ending in -gzip, which it never matches again; as a failed If-None-Match outweighs
//   If-Modified-Since, a browser's revalidation of a page always gets the whole page, never a
//   304 (https://bz.apache.org/bugzilla/show_bug.cgi?id=45023). nginx weakens its ETag when it
//   compresses (W/"...") and still answers 304.
// - Python's http.server sends Last-Modified but no ETag, and speaks HTTP/1.0, a connection a
//   request.
// - Run as root, the three servers serve as www-data, which lighttpd already is when it opens its
//   log; startHost makes the served folder readable by others (below). Files that a test adds
//   later need a umask that lets others read them.
// - Debian's lighttpd.conf adds a listener on every IPv6 address (use-ipv6.pl); it is dropped.
import { spawn } from 'node:child_process';
import { chmodSync, chownSync, existsSync, mkdtempSync, readdirSync } from 'node:fs';
import { readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { poll, POLL_LIMIT_MS } from './engines.mjs';

const STATIC_HOST = join(dirname(fileURLToPath(import.meta.url)), 'static_host.mjs');

// serve's command, as npm ci installs it, or a path that is not there.
function serveCommand() {
  try {
    const manifest = createRequire(import.meta.url).resolve('serve/package.json');
    return join(dirname(manifest), JSON.parse(readFileSync(manifest, 'utf8')).bin.serve);
  } catch {
    return '/serve is not installed';
  }
}

// Where a program is: on the PATH, or in the sbin folders that a user's PATH may lack.
function programPath(name) {
  if (name.includes('/')) {
    return existsSync(name) ? name : undefined;
  }
  const folders = [...(process.env.PATH ?? '').split(':'), '/usr/sbin', '/sbin'];
  return folders
    .filter((folder) => folder !== '')
    .map((folder) => join(folder, name))
    .find((path) => existsSync(path));
}

// A configuration file's text with each change made; each pattern must match once.
function changed(path, changes) {
  let text = readFileSync(path, 'utf8');
  for (const [pattern, replacement] of changes) {
    const matches = text.match(new RegExp(pattern.source, `${pattern.flags}g`)) ?? [];
    if (matches.length !== 1) {
      throw new Error(`${path} has ${matches.length} lines like ${pattern}, not one`);
    }
    text = text.replace(pattern, replacement);
  }
  return text;
}

// A path as the three servers' configurations quote a string.
const quoted = (path) => JSON.stringify(path);

// Run as root, the servers serve as www-data, which must reach the folder: its tree is made
// readable by everyone, and the folders above it that the temp folder holds (a test's own, mode
// 700) searchable, with no right to list them.
function letWebUserRead(folder) {
  const open = (path, bits) => {
    const { mode } = statSync(path);
    if ((mode & bits) !== bits) {
      chmodSync(path, mode | bits);
    }
  };
  const walk = (path) => {
    if (statSync(path).isDirectory()) {
      open(path, 0o005);
      readdirSync(path).forEach((name) => walk(join(path, name)));
    } else {
      open(path, 0o004);
    }
  };
  walk(folder);
  const temp = resolve(tmpdir());
  for (let above = dirname(folder); above !== dirname(above); above = dirname(above)) {
    if ((statSync(above).mode & 0o001) === 0) {
      if (!above.startsWith(temp + sep)) {
        throw new Error(`www-data can't reach ${folder}: ${above} is closed to others`);
      }
      open(above, 0o001);
    }
  }
}

// The user and group ids of www-data.
function webUser() {
  const entry = readFileSync('/etc/passwd', 'utf8')
    .split('\n')
    .map((line) => line.split(':'))
    .find(([name]) => name === 'www-data');
  if (entry === undefined) {
    throw new Error('/etc/passwd has no www-data');
  }
  return { uid: Number(entry[2]), gid: Number(entry[3]) };
}

const connects = (port) =>
  new Promise((done) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      done(true);
    });
    socket.once('error', () => done(false));
  });

// The hosts still running, by process group, with their own folders: killed and removed however
// the test ends, as the hosts' own groups are out of reach of a terminal's Control-C.
const running = new Map();
const killGroup = (pid) => {
  try {
    process.kill(-pid, 'SIGKILL');
  } catch {
    // The whole group has ended already.
  }
};
let watching = false;
function killOnEnd() {
  if (watching) {
    return;
  }
  watching = true;
  const end = () =>
    running.forEach((own, pid) => {
      killGroup(pid);
      rmSync(own, { recursive: true, force: true });
    });
  process.once('exit', end);
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.once(signal, () => {
      end();
      process.kill(process.pid, signal);
    });
  }
}

// Runs a host's command in a process group of its own, and resolves once something listens on
// the port, to {origin, stop()}: stop() kills the group and removes the host's own folder.
async function run(command, args, port, own) {
  killOnEnd();
  const child = spawn(command, args, { detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
  running.set(child.pid, own);
  let said = '';
  child.stderr.on('data', (chunk) => {
    said = (said + chunk).slice(-2000);
  });
  let exit;
  const ended = new Promise((done) =>
    child.once('exit', (code, signal) => {
      exit = signal ?? `status ${code}`;
      done();
    }),
  );
  let stopping;
  const stop = () =>
    (stopping ??= (async () => {
      killGroup(child.pid);
      await ended;
      // A server's own children (Apache's) may hold its socket a moment past its end.
      await poll(async () => !(await connects(port)));
      running.delete(child.pid);
      rmSync(own, { recursive: true, force: true });
    })());
  try {
    await poll(async () => exit !== undefined || (await connects(port)));
    if (exit !== undefined) {
      const log = join(own, 'error.log');
      const logged = existsSync(log) ? readFileSync(log, 'utf8').slice(-2000) : '';
      throw new Error(`${command} ended (${exit}) before it listened: ${said}${logged}`);
    }
    if (!(await connects(port))) {
      throw new Error(`${command} did not listen on port ${port} within ${POLL_LIMIT_MS} ms`);
    }
  } catch (failure) {
    await stop();
    throw failure;
  }
  child.stderr.removeAllListeners('data').resume();
  return { origin: `http://127.0.0.1:${port}`, stop };
}

// The host's own folder, for its configuration, pid, logs and temp files, searchable by the
// servers' www-data, with the files that files(own) names; removed again where one can't be made.
function ownFolder(name, files = () => ({})) {
  const own = mkdtempSync(join(tmpdir(), `quillmoor-${name}-`));
  try {
    chmodSync(own, 0o755);
    for (const [file, text] of Object.entries(files(own))) {
      writeFileSync(join(own, file), text);
    }
  } catch (failure) {
    rmSync(own, { recursive: true, force: true });
    throw failure;
  }
  return own;
}

function nginxFiles(folder, port, own) {
  const site = changed('/etc/nginx/sites-available/default', [
    [/^\s*listen\s+80\s+default_server;$/m, `\tlisten 127.0.0.1:${port} default_server;`],
    [/^\s*listen\s+\[::\]:80\s+default_server;\n/m, ''],
    [/^\s*root\s+[^;]*;$/m, `\troot ${quoted(folder)};`],
  ]);
  const temps = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi']
    .map((kind) => `\t${kind}_temp_path ${quoted(join(own, kind))};\n`)
    .join('');
  const main = changed('/etc/nginx/nginx.conf', [
    [/^\s*pid\s+[^;]*;$/m, `pid ${quoted(join(own, 'nginx.pid'))};`],
    [/^\s*error_log\s+[^;]*;$/m, `error_log ${quoted(join(own, 'error.log'))};`],
    [/^\s*access_log\s+[^;]*;$/m, `\taccess_log ${quoted(join(own, 'access.log'))};`],
    [
      /^\s*include\s+\/etc\/nginx\/sites-enabled\/\*;$/m,
      `${temps}\tinclude ${quoted(join(own, 'site.conf'))};`,
    ],
  ]);
  return { 'site.conf': site, 'nginx.conf': main };
}

function startNginx(folder, port) {
  const own = ownFolder('nginx', (own) => nginxFiles(folder, port, own));
  const args = ['-p', own, '-e', join(own, 'error.log'), '-c', join(own, 'nginx.conf')];
  return run(programPath('nginx'), [...args, '-g', 'daemon off;'], port, own);
}

function apacheFiles(folder, port, own) {
  const site = changed('/etc/apache2/sites-available/000-default.conf', [
    [/^<VirtualHost \*:80>$/m, `<VirtualHost *:${port}>`],
    [/^(\s*)DocumentRoot\s+.*$/m, `$1DocumentRoot ${quoted(folder)}`],
  ]);
  const main = changed('/etc/apache2/apache2.conf', [
    [/^Include ports\.conf$/m, `Listen 127.0.0.1:${port}`],
    [/^<Directory \/var\/www\/>$/m, `<Directory ${quoted(folder)}>`],
    [/^IncludeOptional sites-enabled\/\*\.conf$/m, `Include ${quoted(join(own, 'site.conf'))}`],
  ]);
  return { 'site.conf': site, 'apache2.conf': main };
}

// apache2ctl's way: Debian's envvars name the user and the paths, and the paths are then moved.
function startApache(folder, port) {
  const own = ownFolder('apache', (own) => apacheFiles(folder, port, own));
  const script = `. /etc/apache2/envvars &&
    export APACHE_RUN_DIR="$1" APACHE_LOCK_DIR="$1" APACHE_LOG_DIR="$1" APACHE_PID_FILE="$1/apache2.pid" &&
    exec "$2" -d /etc/apache2 -f "$1/apache2.conf" -DFOREGROUND`;
  return run('/bin/sh', ['-c', script, 'sh', own, programPath('apache2')], port, own);
}

function lighttpdFiles(folder, port, own) {
  const main = changed('/etc/lighttpd/lighttpd.conf', [
    [/^server\.document-root\s*=.*$/m, `server.document-root = ${quoted(folder)}`],
    [/^server\.upload-dirs\s*=.*$/m, `server.upload-dirs = ( ${quoted(own)} )`],
    [/^server\.errorlog\s*=.*$/m, `server.errorlog = ${quoted(join(own, 'error.log'))}`],
    [/^server\.pid-file\s*=.*$/m, `server.pid-file = ${quoted(join(own, 'lighttpd.pid'))}`],
    [/^server\.port\s*=.*$/m, `server.port = ${port}\nserver.bind = "127.0.0.1"`],
    // It adds a listener on every IPv6 address.
    [/^include_shell "\/usr\/share\/lighttpd\/use-ipv6\.pl.*\n/m, ''],
  ]);
  return { 'lighttpd.conf': main };
}

// lighttpd opens its log once it serves as www-data, as Debian's /var/log/lighttpd is its own.
function startLighttpd(folder, port) {
  const own = ownFolder('lighttpd', (own) => lighttpdFiles(folder, port, own));
  if (process.getuid?.() === 0) {
    const { uid, gid } = webUser();
    chownSync(own, uid, gid);
  }
  return run(programPath('lighttpd'), ['-D', '-f', join(own, 'lighttpd.conf')], port, own);
}

function startPython(folder, port) {
  const args = ['-m', 'http.server', '--bind', '127.0.0.1', String(port), '--directory', folder];
  return run(programPath('python3'), args, port, ownFolder('python'));
}

// serve with its defaults but the address, and without the clipboard and the log of requests,
// which a test has no use for.
function startServe(folder, port) {
  const args = [serveCommand(), '--listen', `tcp://127.0.0.1:${port}`, '--no-clipboard'];
  return run(process.execPath, [...args, '--no-request-logging', folder], port, ownFolder('serve'));
}

function startTestHost(folder, port, { habit = 'plain' } = {}) {
  const args = [STATIC_HOST, folder, String(port), habit];
  return run(process.execPath, args, port, ownFolder('test'));
}

// A host's start with the folder as an absolute path, which a server's configuration needs,
// and, for a server that serves as www-data where it runs as root, readable by www-data.
const served =
  (start, { asWebUser = false } = {}) =>
  (folder, port, options) => {
    const absolute = resolve(folder);
    if (asWebUser && process.getuid?.() === 0) {
      letWebUserRead(absolute);
    }
    return start(absolute, port, options);
  };

// The hosts by name: the Debian package that brings each (or npm's, which npm ci installs), the
// program and the files it needs, and start(folder, port, options).
export const HOSTS = {
  nginx: {
    debianPackage: 'nginx',
    needs: ['nginx', '/etc/nginx/nginx.conf', '/etc/nginx/sites-available/default'],
    start: served(startNginx, { asWebUser: true }),
  },
  apache: {
    debianPackage: 'apache2',
    needs: [
      'apache2',
      '/etc/apache2/envvars',
      '/etc/apache2/apache2.conf',
      '/etc/apache2/sites-available/000-default.conf',
    ],
    start: served(startApache, { asWebUser: true }),
  },
  lighttpd: {
    debianPackage: 'lighttpd',
    needs: ['lighttpd', '/etc/lighttpd/lighttpd.conf'],
    start: served(startLighttpd, { asWebUser: true }),
  },
  python: { debianPackage: 'python3', needs: ['python3'], start: served(startPython) },
  serve: { npmPackage: 'serve', needs: [serveCommand()], start: served(startServe) },
  test: { debianPackage: 'nodejs', needs: [process.execPath], start: served(startTestHost) },
};

// Starts the named host serving the folder on 127.0.0.1:PORT: {origin, stop()}, or {missing}
// where it is not installed. options.habit is the test host's (static_host.mjs).
export async function startHost(name, folder, port, options = {}) {
  const host = HOSTS[name];
  if (host === undefined) {
    throw new Error(`no host ${name}: ${Object.keys(HOSTS).join(', ')}`);
  }
  if (options.habit !== undefined && name !== 'test') {
    throw new Error(`only the test host has habits, not ${name}`);
  }
  const lacking = host.needs.find((need) => programPath(need) === undefined);
  if (lacking !== undefined) {
    const from = host.npmPackage === undefined ? `Debian's ${host.debianPackage}` : 'npm ci';
    return { missing: `${name} is not installed (${from}): no ${lacking}` };
  }
  return host.start(folder, port, options);
}
