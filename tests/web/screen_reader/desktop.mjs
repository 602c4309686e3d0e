// A desktop with a screen reader, made of Debian's packages alone, for the page's tests with a
// real one: an X display of its own (Xvfb), a private D-Bus session, whose accessibility bus the
// browsers and Orca meet on, Speech Dispatcher with a voice that speaks into a log
// (logged_voice.mjs), and Orca with its settings pinned, on the locale and the rate pinned too. The
// keys are real key presses (xdotool), which Orca hears as a person's.
import { execFile, spawn } from 'node:child_process';
import { existsSync, openSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));
const run = promisify(execFile);

// The programs that the desktop needs, by the Debian package that brings each.
export const NEEDED = {
  Xvfb: 'xvfb',
  'dbus-daemon': 'dbus-daemon',
  'speech-dispatcher': 'speech-dispatcher',
  orca: 'orca',
  xdotool: 'xdotool',
};

export function findProgram(name) {
  for (const folder of (process.env.PATH ?? '').split(':')) {
    if (folder !== '' && existsSync(join(folder, name))) {
      return join(folder, name);
    }
  }
  return undefined;
}

// Orca's rate, 50 of 100, is its own default, pinned so that a changed default changes no timing;
// the rest are Orca's defaults.
const ORCA_SETTINGS = {
  general: {},
  profiles: {
    default: {
      profile: ['Default', 'default'],
      voices: { default: { established: true, rate: 50, 'average-pitch': 5, gain: 10 } },
    },
  },
  pronunciations: {},
  keybindings: {},
};

// Lines that a process printed, as they arrive, for a test that waits for one.
function firstLine(stream) {
  return new Promise((resolve, reject) => {
    let text = '';
    stream.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        resolve(text.split('\n')[0].trim());
      }
    });
    stream.on('end', () => reject(new Error(`ended before a line: ${text}`)));
  });
}

export const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// What the voice has said: one entry for each message, {id, at, text, kind, ended}, in order.
export function saidIn(log) {
  const said = new Map();
  for (const line of readFileSync(log, 'utf8').split('\n')) {
    if (line === '') {
      continue;
    }
    const entry = JSON.parse(line);
    if (entry.event === 'begin') {
      said.set(entry.id, {
        id: entry.id,
        at: entry.at,
        text: entry.text,
        kind: entry.kind,
        ended: null,
      });
    } else if (said.has(entry.id)) {
      said.get(entry.id).ended = { at: entry.at, how: entry.event };
    }
  }
  return [...said.values()];
}

// Starts the desktop in the folder, and gives {env, said(since), waitToSay(match, since, limit),
// key(...keys), type(text), windowName(pattern), spawn(program, args), stop()}.
export async function startDesktop(folder) {
  const folders = Object.fromEntries(
    ['home', 'run', 'data', 'config', 'cache', 'speechd', 'orca'].map((name) => {
      const path = join(folder, name);
      mkdirSync(path, { recursive: true, mode: 0o700 });
      return [name, path];
    }),
  );
  const log = join(folder, 'speech.log');
  writeFileSync(log, '');
  const processes = [];
  const started = (child) => {
    processes.push(child);
    return child;
  };
  const env = {
    PATH: process.env.PATH,
    HOME: folders.home,
    XDG_RUNTIME_DIR: folders.run,
    XDG_DATA_HOME: folders.data,
    XDG_CONFIG_HOME: folders.config,
    XDG_CACHE_HOME: folders.cache,
    LANG: 'C.UTF-8',
    LC_ALL: 'C.UTF-8',
    LANGUAGE: 'en',
    TZ: 'UTC',
    QUILLMOOR_SPEECH_LOG: log,
  };
  const stop = async () => {
    for (const child of processes.reverse()) {
      if (child.exitCode === null && child.signalCode === null) {
        const ended = new Promise((done) => child.once('exit', done));
        child.kill('SIGTERM');
        await Promise.race([ended, pause(3000)]);
        child.kill('SIGKILL');
      }
    }
  };
  try {
    // Xvfb names the display it took on the descriptor that -displayfd gives it.
    const xvfb = started(
      spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
        stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
        env,
      }),
    );
    env.DISPLAY = `:${await firstLine(xvfb.stdio[3])}`;
    const bus = started(
      spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
        stdio: ['ignore', 'pipe', 'ignore'],
        env,
      }),
    );
    env.DBUS_SESSION_BUS_ADDRESS = await firstLine(bus.stdout);
    writeFileSync(
      join(folders.speechd, 'speechd.conf'),
      [
        'Timeout 0',
        'DefaultLanguage "en"',
        `AddModule "logged" "${join(here, 'logged_voice.mjs')}" "/dev/null"`,
        'DefaultModule "logged"',
        '',
      ].join('\n'),
    );
    started(
      spawn('speech-dispatcher', ['-s', '-t', '0', '-C', folders.speechd, '-L', folder], {
        stdio: 'ignore',
        env,
      }),
    );
    const socket = join(folders.run, 'speech-dispatcher', 'speechd.sock');
    for (let tries = 0; !existsSync(socket); ++tries) {
      if (tries === 100) {
        throw new Error('Speech Dispatcher made no socket');
      }
      await pause(100);
    }
    writeFileSync(join(folders.orca, 'user-settings.conf'), JSON.stringify(ORCA_SETTINGS));
    const orcaArgs = ['-u', folders.orca];
    if (process.env.QUILLMOOR_ORCA_DEBUG) {
      orcaArgs.push('--debug-file', join(folder, 'orca-debug.out'));
    }
    started(
      spawn('orca', orcaArgs, {
        stdio: ['ignore', 'ignore', openSync(join(folder, 'orca.err'), 'w')],
        env,
      }),
    );
  } catch (failure) {
    await stop();
    throw failure;
  }

  const said = (since = 0) => saidIn(log).filter((entry) => entry.at >= since);
  // The first message since a time that match accepts, once it begins, or undefined after the
  // limit.
  const waitToSay = async (match, since, limitMs) => {
    const end = Date.now() + limitMs;
    for (;;) {
      const found = said(since).find(match);
      if (found !== undefined || Date.now() > end) {
        return found;
      }
      await pause(50);
    }
  };
  const xdotool = (...args) => run('xdotool', args, { env });
  const desktop = {
    env,
    said,
    waitToSay,
    key: (...keys) => xdotool('key', ...keys),
    type: (text) => xdotool('type', '--delay', '20', text),
    // The name of the visible window whose name matches, or '' where there is none.
    windowName: (pattern) =>
      xdotool('search', '--onlyvisible', '--name', pattern, 'getwindowname').then(
        ({ stdout }) => stdout.split('\n')[0],
        () => '',
      ),
    spawn(program, args) {
      return started(spawn(program, args, { stdio: 'ignore', env }));
    },
    stop,
  };
  if ((await waitToSay((entry) => entry.text === 'Screen reader on.', 0, 30000)) === undefined) {
    await stop();
    throw new Error('Orca said nothing as it started');
  }
  return desktop;
}

// A fresh profile's first start opens no welcome page, asks nothing, and reaches for no network.
export const FIREFOX_PREFERENCES = {
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'browser.aboutwelcome.enabled': false,
  'datareporting.policy.dataSubmissionPolicyBypassNotification': true,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'app.normandy.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'extensions.update.enabled': false,
  'browser.search.update': false,
};
