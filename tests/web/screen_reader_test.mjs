// The site's page with a real screen reader: Orca, in Firefox or Chromium, on a desktop of its
// own (screen_reader/desktop.mjs), driven by real key presses, and heard through the log of what
// its voice said. A person opens the site by typing its address and hears the first character,
// whole and once, whatever Orca says of the load; finishes it with a letter and hears the end;
// then asks for a new character five times at the pace of a person who knows the page, a key
// every 1.2 s, and hears each one at once, whole and once, before anything that the focus makes
// Orca say; and hears what Copy and Print did.
// Skipped (77) where a part of the desktop or the browser is missing.
// Usage: node screen_reader_test.mjs ENGINE SITE REPLAY_PROFILE RUNNER...
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { characterOf } from '../../app/web/character.mjs';
import { replayOf, skip, startStaticHost, killHost } from './checks.mjs';
import { freePort } from './engines.mjs';
import {
  FIREFOX_PREFERENCES,
  findProgram,
  NEEDED,
  pause,
  startDesktop,
} from './screen_reader/desktop.mjs';

// Each fact of the one session, checked as it is heard, and all told at its end: a character
// missed mustn't keep the next from being listened for.
const failures = [];
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) {
    failures.push(`${what}: ${detail}`);
  }
  return ok;
}

const [engineName, site, replayProfile, ...runner] = process.argv.slice(2);
const runOf = replayOf(replayProfile, runner);
// A person who knows the page presses a key this often.
const BRISK_MS = 1200;
// Orca has said what a key did by then, on a quiet machine, where nothing comes before it.
const PROMPT_MS = 1000;
// Orca has said where the focus went, and then the end, by then.
const END_LIMIT_MS = 10000;
const ENDED_TEXT = 'You can make a new character, or keep this one.';

// How each browser starts on a blank page with a profile of its own, by its Debian package.
const BROWSERS = {
  firefox: {
    debianPackage: 'firefox-esr',
    programs: ['firefox-esr', 'firefox'],
    args(profile) {
      writeFileSync(
        join(profile, 'user.js'),
        Object.entries(FIREFOX_PREFERENCES)
          .map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`)
          .join(''),
      );
      return ['--no-remote', '--new-instance', '--profile', profile, 'about:blank'];
    },
  },
  // The flags are those of the engines' registry: off the network, and without the sandbox only
  // as root.
  chromium: {
    debianPackage: 'chromium',
    programs: ['chromium'],
    args: (profile) => [
      `--user-data-dir=${profile}`,
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-gpu',
      '--password-store=basic',
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      'about:blank',
    ],
  },
};

const browser = BROWSERS[engineName];
if (browser === undefined) {
  throw new Error(`no browser ${engineName}: ${Object.keys(BROWSERS).join(', ')}`);
}
const program = browser.programs.map(findProgram).find(Boolean);
if (program === undefined) {
  skip(`${engineName} is not installed (Debian's ${browser.debianPackage})`);
}
for (const [needed, debianPackage] of Object.entries(NEEDED)) {
  if (findProgram(needed) === undefined) {
    skip(`${needed} is not installed (Debian's ${debianPackage})`);
  }
}

// Orca runs once for each user, on whatever display: it won't start beside a person's own.
const otherOrca = spawnSync('pgrep', ['-u', String(process.getuid?.() ?? ''), '-x', 'orca']);
if (otherOrca.status === 0) {
  skip(`Orca already runs for this user (${otherOrca.stdout.toString().trim()})`);
}

// A message's words, as a voice reads them, whatever the punctuation.
const wordsOf = (text) => (text.match(/[\p{L}\p{N}]+/gu) ?? []).join(' ').toLowerCase();
const sayingAll = (text) => {
  const words = wordsOf(text);
  return (entry) => wordsOf(entry.text).includes(words);
};
// The echo of a key that Orca says as it is pressed: its name, or its letter.
const isEcho = (entry) => /^(return|x|tab|escape)$/i.test(entry.text.trim());
const seconds = (milliseconds) => `${(milliseconds / 1000).toFixed(1)} s`;

const work = mkdtempSync(join(tmpdir(), 'quillmoor-screen-reader-'));
const started = Date.now();
const desktop = await startDesktop(work);
const port = await freePort();
const host = await startStaticHost(site, port);
try {
  const profile = join(work, 'profile');
  mkdirSync(profile);
  const launched = Date.now();
  desktop.spawn(program, browser.args(profile));
  const ready = await desktop.waitToSay(
    (entry) => entry.text === 'Finished loading.',
    launched,
    60000,
  );
  if (ready === undefined) {
    throw new Error(`Orca never heard ${engineName} load its blank page`);
  }

  // The character on screen, by the second that the window's title names, once it is another
  // than the last; null where none comes within the limit.
  const shownCharacter = async (last, limitMs) => {
    const end = Date.now() + limitMs;
    do {
      const title = await desktop.windowName('the character of second');
      const second = title.match(/second ([0-9]+)/)?.[1];
      if (second !== undefined && second !== last) {
        return { second, character: characterOf(runOf(second)) };
      }
      await pause(50);
    } while (Date.now() < end);
    return null;
  };
  // What Orca began to say from one time to another, for a failure's report.
  const story = (from, to = Infinity) =>
    desktop
      .said(from)
      .filter((entry) => entry.at < to)
      .map((entry) => `+${seconds(entry.at - from)} ${entry.text.slice(0, 50)}`)
      .join(' | ');
  // Presses a key and checks that what it did is heard within the limit, first, before anything
  // that the focus makes Orca say: the first message that is no key's echo.
  const pressAndHear = async (key, expected, what, limitMs = BRISK_MS) => {
    const pressed = Date.now();
    await desktop.key(key);
    const heard = await desktop.waitToSay(sayingAll(expected), pressed, limitMs);
    const first = desktop.said(pressed).find((entry) => !isEcho(entry));
    check(
      `${engineName}: ${what}`,
      heard !== undefined && first?.id === heard.id,
      heard === undefined ? `not within ${seconds(limitMs)}: ${story(pressed)}` : story(pressed),
    );
    if (heard !== undefined) {
      console.log(`     after ${seconds(heard.at - pressed)}`);
    }
    await pause(Math.max(0, pressed + BRISK_MS - Date.now()));
    return pressed;
  };

  console.log('\nopening the site by its address');
  await desktop.key('ctrl+l');
  await pause(500);
  await desktop.type(`http://127.0.0.1:${port}/`);
  const opened = Date.now();
  await desktop.key('Return');
  let shown = await shownCharacter(undefined, 20000);
  const first = await desktop.waitToSay(sayingAll(shown.character), opened, 20000);
  check(`${engineName}: the first character is heard`, first !== undefined, story(opened));
  if (first !== undefined) {
    console.log(`     after ${seconds(first.at - opened)}`);
  }
  await pause(2000);
  // Nothing that Orca says of the page's load or its focus cuts it short or says it again.
  if (first !== undefined) {
    const cut = desktop.said(first.at).find((entry) => entry.id === first.id).ended?.how;
    const times = desktop.said(opened).filter(sayingAll(shown.character)).length;
    check(
      `${engineName}: the first character is heard once, and not cut short`,
      cut !== 'stop' && times === 1,
      `${times} times, ${cut ?? 'still said'}: ${story(opened)}`,
    );
  }

  console.log('\nfinishing it with a letter, and what each control did');
  await desktop.key('x');
  await pause(BRISK_MS);
  // Where the end moves the focus, to New character, Orca says where the person is first.
  const sent = Date.now();
  await desktop.key('Return');
  const ended = await desktop.waitToSay(sayingAll(ENDED_TEXT), sent, END_LIMIT_MS);
  check(`${engineName}: the end is heard`, ended !== undefined, story(sent));
  if (ended !== undefined) {
    console.log(`     after ${seconds(ended.at - sent)}`);
  }
  await pause(BRISK_MS);
  await desktop.key('Tab');
  await pause(BRISK_MS);
  await pressAndHear('Return', 'Copied.', 'what Copy did is heard at once');
  await pressAndHear('Return', 'Copied.', 'what Copy did is heard again, at once');
  await desktop.key('Tab');
  await pause(BRISK_MS);
  // Print opens the browser's dialog, which Escape closes.
  const printed = Date.now();
  await desktop.key('Return');
  await pause(3 * BRISK_MS);
  await desktop.key('Escape');
  const said = await desktop.waitToSay(sayingAll('Sent to print.'), printed, 10000);
  check(`${engineName}: what Print did is heard`, said !== undefined, story(printed));
  await pause(BRISK_MS);
  await desktop.key('shift+Tab');
  await pause(BRISK_MS);
  await desktop.key('shift+Tab');
  await pause(BRISK_MS);

  console.log(`\nfive new characters, a key every ${seconds(BRISK_MS)}`);
  const made = [];
  for (let run = 0; run < 5; ++run) {
    const pressed = Date.now();
    await desktop.key('Return');
    const character = await shownCharacter(shown.second, BRISK_MS - 100);
    made.push({ pressed, character });
    shown = character ?? shown;
    await pause(Math.max(0, pressed + BRISK_MS - Date.now()));
  }
  await pause(PROMPT_MS);
  made.forEach(({ pressed, character }, run) => {
    const next = made[run + 1]?.pressed ?? pressed + BRISK_MS + PROMPT_MS;
    const what = `new character ${run + 1} of 5`;
    if (!check(`${engineName}: ${what} is made`, character !== null, story(pressed, next))) {
      return;
    }
    const between = desktop.said(pressed).filter((entry) => entry.at < next);
    const heard = between.find(sayingAll(character.character));
    check(
      `${engineName}: ${what} is heard whole before the next key, first`,
      heard !== undefined && between.find((entry) => !isEcho(entry))?.id === heard.id,
      story(pressed, next),
    );
    const times = desktop.said(pressed).filter(sayingAll(character.character)).length;
    check(`${engineName}: ${what} is heard once`, times <= 1, `${times} times`);
  });
} finally {
  await killHost(host);
  await desktop.stop();
  console.log(`\n${engineName}: ${seconds(Date.now() - started)} in all`);
  if (!process.env.QUILLMOOR_KEEP_SCREEN_READER) {
    rmSync(work, { recursive: true, force: true });
  } else {
    console.log(`kept ${work}`);
  }
}
assert.deepEqual(failures, [], 'what the screen reader missed');
