// The page's run sequence under Node, on the page's own document in happy-dom's window, with the
// page's own Asyncified module and the browser's clock held: the link's second and its note, the
// address and title that name the character, the first line kept in view, the run's ending and
// its replay link, New character at the next unused second, and the keep controls' state; the
// character heard once, its copy for the live region emptied a while after; the list handed each
// second and whether a link gave it; modules that end with another status, trap, or are no
// module at all.
// Usage: node start_page_test.mjs PAGE_MODULE
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { setTimeout as pause } from 'node:timers/promises';
import { IDBFactory } from 'fake-indexeddb';
import { characterOf, printedAt } from '../../app/web/character.mjs';
import { START_NEW_RELEASE } from '../../app/web/release_cache.mjs';
import { DATABASE, KEY, SHOWN_NOTE, STORE } from '../../app/web/shown_seconds.mjs';
import { HEARD_FOR_MS, startPage } from '../../app/web/start_page.mjs';
import {
  pageWindow,
  standInContainer,
  standInRegistration,
  standInViewport,
  standInWorker,
  until,
} from './stand_ins.mjs';

const modulePath = process.argv[2];
const pageModuleText = readFileSync(modulePath, 'latin1');
const pageModule = new WebAssembly.Module(readFileSync(modulePath));

// The browser's clock, at 2026-12-21 12:00:00 and a quarter.
const LIVE_SECOND = 1797854400n;
const LIVE_MILLISECONDS = Number(LIVE_SECOND) * 1000 + 250;
const ADDRESS = 'https://quillmoor.test/play/';
const ENDED_WELL = 'You can make a new character, or keep this one.';

// A module of the page's imports that does nothing but CODE in its _start: the bytes of a type
// section ((i32) -> () and () -> ()), an import of proc_exit, one function, a memory, the exports
// and the code, as the text that the page takes.
function moduleTextOf(code) {
  const name = (text) => [text.length, ...Buffer.from(text)];
  const section = (id, ...content) => [id, content.length, ...content];
  const body = [0, ...code, 0x0b];
  return String.fromCharCode(
    ...[0x00, 0x61, 0x73, 0x6d, 1, 0, 0, 0],
    ...section(1, 2, 0x60, 1, 0x7f, 0, 0x60, 0, 0),
    ...section(2, 1, ...name('wasi_snapshot_preview1'), ...name('proc_exit'), 0, 0),
    ...section(3, 1, 1),
    ...section(5, 1, 0, 1),
    ...section(7, 2, ...name('memory'), 2, 0, ...name('_start'), 0, 1),
    ...section(10, 1, body.length, ...body),
  );
}
// i32.const 3, call proc_exit; and unreachable.
const EXITS_WITH_3 = moduleTextOf([0x41, 3, 0x10, 0]);
const TRAPS = moduleTextOf([0x00]);

// The page opened at the query, with the browser's clock held, on the page's module or another;
// prepare readies the window before the page starts. What the page does that a window shows
// nothing of is kept by mocks: the words written to be heard, the window's scrolls, the ending's
// scroll into view and New character's focus.
function visit(t, query, options = {}) {
  const {
    moduleText = pageModuleText,
    site,
    serviceWorker,
    databases = new IDBFactory(),
    prepare = () => {},
  } = options;
  t.mock.method(Date, 'now', () => LIVE_MILLISECONDS);
  const window = pageWindow(t, ADDRESS + query, { site, serviceWorker });
  Object.defineProperty(window, 'indexedDB', { value: databases, configurable: true });
  const { document } = window;
  const element = (id) => document.getElementById(id);
  const mocks = {
    heard: t.mock.setter(element('heard'), 'textContent'),
    scrollTo: t.mock.method(element('scrolled'), 'scrollTo', () => {}),
    endedScrolled: t.mock.method(element('ended'), 'scrollIntoView'),
    againFocused: t.mock.method(element('again'), 'focus'),
  };
  prepare(window);
  startPage(window, moduleText);
  const type = (line) => {
    element('typed').value = line;
    element('line').requestSubmit();
  };
  // The seconds that the list's entries link to, in order, and those that say that a link gave
  // them.
  const listed = () =>
    [...element('entries').children].map((item) => item.children[1].getAttribute('href'));
  const fromLinks = () =>
    [...element('entries').children]
      .filter((item) => item.querySelector('small')?.textContent.endsWith(', from a link'))
      .map((item) => item.children[1].getAttribute('href'));
  return { window, document, element, type, mocks, listed, fromLinks };
}
// The seconds that the device's store holds, read as another tab would.
async function shownOnDevice(databases) {
  const database = await new Promise((resolve) => {
    const request = databases.open(DATABASE);
    request.onsuccess = () => resolve(request.result);
  });
  const read = database.transaction(STORE).objectStore(STORE).get(KEY);
  return new Promise((resolve) => {
    read.onsuccess = () => resolve(read.result ?? []);
    database.close();
  });
}

const argumentsOf = (mock) => mock.mock.calls.map((call) => call.arguments);

// The window's timers of HEARD_FOR_MS, held to run by hand, each until the page clears it; the
// window's other timers run as they do.
function holdHushes(t, window) {
  const held = new Map();
  let made = 0;
  const { setTimeout, clearTimeout } = window;
  t.mock.method(window, 'setTimeout', (callback, delay, ...rest) => {
    if (delay !== HEARD_FOR_MS) {
      return setTimeout.call(window, callback, delay, ...rest);
    }
    const id = `hush ${made++}`;
    held.set(id, callback);
    return id;
  });
  t.mock.method(window, 'clearTimeout', (id) =>
    held.has(id) ? held.delete(id) : clearTimeout.call(window, id),
  );
  return held;
}

// The window's frames, held to run by hand: next runs the callbacks asked for before it began.
function holdFrames(t, window) {
  let asked = [];
  t.mock.method(window, 'requestAnimationFrame', (callback) => asked.push(callback));
  return {
    next() {
      const frame = asked;
      asked = [];
      for (const callback of frame) {
        callback(performance.now());
      }
    },
  };
}

// What the page shows of a run: the note, the address, title and replay link, the output, the
// words of its ending ('' while it runs), and whether the prompt or the replay link is shown.
function shown({ window, document, element }) {
  const note = element('note');
  return {
    note: note.hidden ? null : note.textContent,
    address: window.location.search,
    title: document.title,
    replay: element('replay').getAttribute('href'),
    output: element('output').textContent,
    ended: element('ended-text').textContent,
    prompt: !element('line').hidden,
    replayShown: !element('ended').hidden,
  };
}
const hasEnded = (page) => () => shown(page).ended !== '';
// A new character's run, once its second is claimed.
const hasStarted = (page) => () => shown(page).output !== '';

// What the page shows of a run of the program at a second, up to its wait or past its end.
const runShown = async (second, { note = null, ended = '', typed = '' } = {}) => ({
  note,
  address: `?second=${second}`,
  title: `Quillmoor: the character of second ${second}`,
  replay: `?second=${second}`,
  output: (await printedAt(pageModule, second)) + typed,
  ended,
  prompt: ended === '',
  replayShown: ended !== '',
});

// Counts the program's runs that are under way: each instance of a module, until its start
// returns with its stack unwound no more, as it does at the program's end.
function countRunsUnderWay(context) {
  const Instance = WebAssembly.Instance;
  const runs = { underWay: 0 };
  context.mock.method(WebAssembly, 'Instance', function (module, imports) {
    const { exports } = new Instance(module, imports);
    ++runs.underWay;
    const start = () => {
      exports._start();
      if (exports.asyncify_get_state() === 0) {
        --runs.underWay;
      }
    };
    return { exports: { ...exports, _start: start } };
  });
  return runs;
}

describe('start_page.mjs', () => {
  test('a plain visit: no note, the live second, named in the address and the title', async (t) => {
    const page = visit(t, '');
    await until(hasStarted(page), 'the run');
    assert.deepEqual(shown(page), await runShown(LIVE_SECOND));
    await until(() => page.document.activeElement === page.element('typed'), 'the focus');
  });

  test('a held second: its note, its run, its address, its entry in the list', async (t) => {
    // 2026-12-21 12:00:00, the epoch, the second after 2^53, which a number can't hold, and the
    // last second of a signed 64-bit time, whose nanoseconds are past the range of WASI's clock;
    // among other fields of the query.
    for (const [query, second] of [
      ['?second=1797854404', 1797854404n],
      ['?second=0', 0n],
      ['?second=9007199254740993', 9007199254740993n],
      ['?second=9223372036854775807', 9223372036854775807n],
      ['?from=list&second=12', 12n],
    ]) {
      const page = visit(t, query);
      const note = `The character of second ${second}, from its link.`;
      assert.deepEqual(shown(page), await runShown(second, { note }), query);
      await until(() => page.listed().length === 1, `${query}: the list`);
      assert.deepEqual(page.listed(), [`?second=${second}`], query);
      assert.deepEqual(page.fromLinks(), [`?second=${second}`], `${query}: from a link`);
    }
  });

  test("each bad query: its note, and the live second's character", async (t) => {
    for (const [query, fault] of [
      ['second=', 'The link gives an empty second'],
      ['second=soon', "The link's second is not a whole number"],
      ['second=1.5', "The link's second is not a whole number"],
      ['second=%2B7', "The link's second is not a whole number"],
      ['second=7x', "The link's second is not a whole number"],
      ['second=-1', "The link's second is negative"],
      ['second=9223372036854775808', "The link's second is beyond 64-bit seconds"],
      ['second=7&second=7', 'The link gives a second more than once'],
    ]) {
      const page = visit(t, `?${query}`);
      await until(hasStarted(page), `${query}: the run`);
      const note = `${fault}, so here is a new character.`;
      assert.deepEqual(shown(page), await runShown(LIVE_SECOND, { note }), query);
    }
  });

  test('a link that carries characters: the first in the console, all starred and shown', async (t) => {
    const page = visit(t, '#c=1797854404_the+smith&c=0&c=junk');
    const note = 'The character of second 1797854404, from its link.';
    assert.deepEqual(shown(page), await runShown(1797854404n, { note }));
    await until(() => page.element('group-sheet').children.length === 2, 'the sheet');
    assert.equal(page.element('group-title').textContent, 'From the link: 2 characters');
    assert.deepEqual(page.listed(), ['?second=1797854404', '?second=0']);
    await until(() => page.element('carried-said').textContent !== '', 'the words');
    assert.equal(
      page.element('carried-said').textContent,
      'The link carries 2 characters, starred in the list. ' +
        'Some of it could not be read as characters, and was left out.',
    );
  });

  test("a link's own second goes first in the console; one that carries none, a new character", async (t) => {
    const held = visit(t, '?second=12#c=1797854404_the+smith');
    const note = 'The character of second 12, from its link.';
    assert.deepEqual(shown(held), await runShown(12n, { note }));
    await until(() => held.listed().length === 2, 'the list');
    const junk = visit(t, '#c=junk');
    await until(hasStarted(junk), 'the run');
    assert.deepEqual(shown(junk), await runShown(LIVE_SECOND));
  });

  test("a party's seconds are claimed as New character's are, none shown before", async (t) => {
    const page = visit(t, '');
    await until(hasStarted(page), 'the run');
    page.element('party-size').value = '3';
    page.element('party').requestSubmit();
    await until(() => page.element('group-sheet').children.length === 3, 'the party');
    const seconds = [...page.element('group-sheet').children].map((pre) =>
      new URL(pre.textContent.split('\n').at(-1)).searchParams.get('second'),
    );
    const next = (offset) => String(LIVE_SECOND + BigInt(offset));
    assert.deepEqual(seconds, [next(1), next(2), next(3)]);
  });

  test('a second typed into the list opens as its link does, or says why not', async (t) => {
    const page = visit(t, '?second=5');
    const opened = [];
    t.mock.method(page.window.location, 'assign', (address) => opened.push(address));
    const open = async (typed) => {
      page.element('second-typed').value = typed;
      page.element('open-second').requestSubmit();
      await pause(100);
      return page.element('carried-said').textContent;
    };
    assert.equal(await open(' 42 '), '');
    assert.deepEqual(opened, ['?second=42']);
    assert.equal(await open('4.2'), "The link's second is not a whole number.");
    assert.equal(await open(''), 'The link gives an empty second.');
    assert.equal(await open('-3'), "The link's second is negative.");
    assert.deepEqual(opened, ['?second=42']);
  });

  test('the character is heard once, and kept with its link, while the program waits', async (t) => {
    const page = visit(t, '?second=1797854404');
    const character = characterOf(await printedAt(pageModule, 1797854404n));
    await until(() => page.element('heard').textContent === character, 'the copy heard');
    // A blank line keeps the program waiting, and the character is not heard again.
    page.type('  ');
    await pause(50);
    assert.equal(shown(page).ended, '', 'a blank line ended the run');
    assert.deepEqual(argumentsOf(page.mocks.heard), [[''], [character]]);
    assert.equal(page.element('sheet').textContent, `${character}\n${ADDRESS}?second=1797854404`);
    for (const id of ['copy', 'print', 'share']) {
      assert.equal(page.element(id).disabled, false, id);
    }
    assert.equal(page.element('share').hidden, true, 'a browser that cannot share');
  });

  // The held second's page, its document in the ready state given, with its frames held to run by
  // hand (holdFrames).
  const visitWithFramesHeld = (t, readyState) => {
    let frames;
    const page = visit(t, '?second=1797854404', {
      prepare(window) {
        frames = holdFrames(t, window);
        Object.defineProperty(window.document, 'readyState', {
          value: readyState,
          configurable: true,
        });
      },
    });
    return { page, frames };
  };

  // Given in the frame that moves the focus to the field, the change would reach Orca among the
  // load's events, before the focus, which makes a flooded Orca drop it.
  test('the first copy is heard a frame after the one that moves the focus to the field', async (t) => {
    const { page, frames } = visitWithFramesHeld(t, 'complete');
    const character = characterOf(await printedAt(pageModule, 1797854404n));
    await until(hasStarted(page), 'the run');
    frames.next();
    assert.equal(page.document.activeElement, page.element('typed'), 'the field focused');
    assert.equal(page.element('heard').textContent, '', 'heard in the frame of the focus');
    frames.next();
    assert.equal(page.element('heard').textContent, character);
  });

  test('a page still loading: the first copy is heard after its load, one overtaken never', async (t) => {
    const { page, frames } = visitWithFramesHeld(t, 'loading');
    const [character, overtaken] = [
      characterOf(await printedAt(pageModule, LIVE_SECOND)),
      characterOf(await printedAt(pageModule, 1797854404n)),
    ];
    await until(hasStarted(page), 'the run');
    frames.next();
    // A new character before the load: the one it replaced is never heard.
    page.element('again').click();
    await until(() => shown(page).replay === `?second=${LIVE_SECOND}`, 'the new run');
    await until(hasStarted(page), 'the new run');
    frames.next();
    frames.next();
    assert.equal(page.element('heard').textContent, '', 'heard before the load');
    page.window.dispatchEvent(new page.window.Event('load'));
    frames.next();
    assert.equal(page.element('heard').textContent, '', "heard in the load's first frame");
    frames.next();
    assert.equal(page.element('heard').textContent, character);
    assert.ok(!argumentsOf(page.mocks.heard).flat().includes(overtaken), 'the replaced one heard');
  });

  test("the copy heard is emptied a while after, a new run's copy after its own while", async (t) => {
    let hushes;
    const page = visit(t, '?second=1797854404', {
      prepare(window) {
        hushes = holdHushes(t, window);
      },
    });
    const heard = page.element('heard');
    const [first, next] = [
      characterOf(await printedAt(pageModule, 1797854404n)),
      characterOf(await printedAt(pageModule, LIVE_SECOND)),
    ];
    await until(() => heard.textContent === first, 'the first copy');
    assert.equal(hushes.size, 1);
    page.element('again').click();
    await until(() => heard.textContent === next, 'the next copy');
    assert.equal(hushes.size, 1, "the first copy's while is cleared");
    for (const hush of hushes.values()) {
      hush();
    }
    assert.deepEqual(argumentsOf(page.mocks.heard), [[''], [first], [''], [next], ['']]);
  });

  test("the character's first line is kept in view, from its place in the output", async (t) => {
    const screen = standInViewport({ height: 640 });
    let createRange;
    const page = visit(t, '?second=1797854404', {
      prepare(window) {
        window.visualViewport = screen;
        createRange = t.mock.method(window.document, 'createRange');
      },
    });
    await until(() => page.document.activeElement === page.element('typed'), 'the focus');
    const printed = await printedAt(pageModule, 1797854404n);
    const firstLine = characterOf(printed).split('\n')[0];
    const line = createRange.mock.calls[0].result;
    const text = page.element('output').firstChild;
    assert.deepEqual(
      [line.startContainer === text, line.startOffset, line.toString()],
      [true, printed.indexOf(firstLine), firstLine],
    );
    // Laid out below the foot of the scrolling part, over the bar, as the keyboard comes up, it
    // goes to the part's top, with the field.
    const scrolled = page.element('scrolled');
    t.mock.method(scrolled, 'getBoundingClientRect', () => ({ top: 0, bottom: 300 }));
    const scrollBy = t.mock.method(scrolled, 'scrollBy', () => {});
    t.mock.method(line, 'getBoundingClientRect', () => ({ top: 310, bottom: 330 }));
    t.mock.method(page.element('line'), 'getBoundingClientRect', () => ({ top: 400, bottom: 444 }));
    screen.resize({ height: 336 });
    assert.deepEqual(argumentsOf(scrollBy), [[0, 310]]);
  });

  test('a run that ends well: its words, its replay link, and New character to hand', async (t) => {
    const page = visit(t, '?second=1797854404');
    page.type('x');
    await until(hasEnded(page), 'the ending');
    const note = 'The character of second 1797854404, from its link.';
    assert.deepEqual(
      shown(page),
      await runShown(1797854404n, { note, ended: ENDED_WELL, typed: 'x\n' }),
    );
    assert.deepEqual(argumentsOf(page.mocks.endedScrolled), [[{ block: 'nearest' }]]);
    assert.deepEqual(argumentsOf(page.mocks.againFocused), [[{ preventScroll: true }]]);
  });

  test('a module that ends with another status, or traps, says so', async (t) => {
    for (const [moduleText, ending] of [
      [EXITS_WITH_3, /^Quillmoor ended with status 3\.$/],
      [TRAPS, /^Quillmoor stopped: RuntimeError: \w.*\.$/],
    ]) {
      const page = visit(t, '?second=5', { moduleText });
      await until(hasEnded(page), 'the ending');
      const { ended, output, prompt, replay, replayShown } = shown(page);
      assert.match(ended, ending);
      assert.deepEqual(
        { output, prompt, replay, replayShown },
        { output: '', prompt: false, replay: '?second=5', replayShown: true },
      );
      assert.deepEqual(argumentsOf(page.mocks.heard), [['']]);
      assert.equal(page.element('copy').disabled, true, 'nothing to copy');
      assert.equal(page.element('again').hidden, false);
    }
  });

  test("bytes that aren't a module: the note, and no run", async (t) => {
    const page = visit(t, '?second=5', { moduleText: 'not a module' });
    await pause(0);
    const { note, ...rest } = shown(page);
    assert.match(note, /^This browser can't run Quillmoor's WebAssembly module: CompileError: /);
    assert.deepEqual(rest, {
      address: '?second=5',
      title: 'Quillmoor',
      replay: null,
      output: '',
      ended: '',
      prompt: false,
      replayShown: false,
    });
    assert.equal(page.element('again').hidden, true);
    assert.equal(page.element('entries').getAttribute('aria-busy'), null, 'no list drawn');
  });

  test('a browser that keeps the address as it is still names the character', async (t) => {
    const page = visit(t, '', {
      prepare(window) {
        t.mock.method(window.history, 'replaceState', () => {
          throw new DOMException('The operation is insecure.', 'SecurityError');
        });
      },
    });
    await until(hasStarted(page), 'the run');
    assert.deepEqual(shown(page), { ...(await runShown(LIVE_SECOND)), address: '' });
  });

  test('New character while the program waits: ten in one second give ten seconds', async (t) => {
    const runs = countRunsUnderWay(t);
    const page = visit(t, '');
    await until(hasStarted(page), 'the first run');
    for (let tap = 1n; tap <= 10n; ++tap) {
      page.element('again').click();
      await until(() => shown(page).replay === `?second=${LIVE_SECOND + tap}`, `tap ${tap}`);
      const second = LIVE_SECOND + tap;
      assert.deepEqual(shown(page), await runShown(second), `tap ${tap}`);
      const character = characterOf(await printedAt(pageModule, second));
      await until(() => page.element('heard').textContent === character, `tap ${tap}: heard`);
      assert.equal(page.element('sheet').textContent, `${character}\n${ADDRESS}?second=${second}`);
      // The tap ended the last run's wait as the end of input does.
      await until(() => runs.underWay === 1, `tap ${tap}: the last run's end`);
    }
    // The run after the taps ends as any run does.
    page.type('x');
    await until(hasEnded(page), 'the ending');
    assert.deepEqual([shown(page).ended, runs.underWay], [ENDED_WELL, 0]);
    // Every character made is listed, newest first.
    const seconds = Array.from(
      { length: 11 },
      (unused, at) => `?second=${LIVE_SECOND + 10n - BigInt(at)}`,
    );
    await until(() => page.listed().length === 11, 'the list');
    assert.deepEqual(page.listed(), seconds);
    assert.deepEqual(page.fromLinks(), []);
  });

  test('New character after the end: the next unused second, from the live clock', async (t) => {
    const page = visit(t, `?second=${LIVE_SECOND}`);
    page.type('x');
    await until(hasEnded(page), 'the ending');
    // What a keep control said of the last character goes with it.
    page.element('said').textContent = 'Copied.';
    const again = async (second) => {
      page.mocks.scrollTo.mock.resetCalls();
      page.element('again').click();
      // The new character from its top, wherever the person had scrolled to.
      assert.deepEqual(argumentsOf(page.mocks.scrollTo), [[0, 0]]);
      await until(hasStarted(page), `the run of ${second}`);
      assert.deepEqual(shown(page), await runShown(second));
      assert.equal(page.element('said').textContent, '');
      page.type('x');
      await until(hasEnded(page), 'the ending');
    };
    const clockAt = (seconds) =>
      Date.now.mock.mockImplementation(() => LIVE_MILLISECONDS + seconds * 1000);
    // The held second is shown, and so is each new one.
    await again(LIVE_SECOND + 1n);
    clockAt(5);
    await again(LIVE_SECOND + 5n);
    await again(LIVE_SECOND + 6n);
    // A clock set back takes a second not shown yet, and steps over those shown ahead of it.
    clockAt(3);
    await again(LIVE_SECOND + 3n);
    await again(LIVE_SECOND + 4n);
    await again(LIVE_SECOND + 7n);
    // The link's character came from a link, and no other.
    await until(() => page.listed().length === 7, 'the list');
    assert.deepEqual(page.fromLinks(), [`?second=${LIVE_SECOND}`]);
  });

  test('a tap before the new character shows: the next one shows in its place', async (t) => {
    let printed;
    const page = visit(t, '', {
      prepare(window) {
        printed = t.mock.method(window.document.getElementById('output'), 'append');
      },
    });
    page.element('again').click();
    await until(hasStarted(page), 'the run');
    assert.deepEqual(shown(page), await runShown(LIVE_SECOND + 1n));
    // The character of the second claimed first was never printed.
    assert.equal(argumentsOf(printed).join(''), await printedAt(pageModule, LIVE_SECOND + 1n));
    await until(() => page.listed().length > 0, 'the list');
    assert.deepEqual(page.listed(), [`?second=${LIVE_SECOND + 1n}`]);
  });

  // Pages of one device, opened one after another in the same second, on one IndexedDB.
  test("one device's pages: each new character's second is one that none has shown", async (t) => {
    for (const [what, visits] of [
      [
        'two loads of a bad link',
        [
          ['?second=soon', LIVE_SECOND],
          ['?second=soon', LIVE_SECOND + 1n],
        ],
      ],
      [
        'links ahead of the clock, and the replay of a second shown',
        [
          [`?second=${LIVE_SECOND + 1n}`, LIVE_SECOND + 1n],
          ['', LIVE_SECOND],
          [`?second=${LIVE_SECOND + 3n}`, LIVE_SECOND + 3n],
          ['', LIVE_SECOND + 2n],
          [`?second=${LIVE_SECOND}`, LIVE_SECOND],
          ['', LIVE_SECOND + 4n],
        ],
      ],
    ]) {
      const databases = new IDBFactory();
      for (const [query, second] of visits) {
        const page = visit(t, query, { databases });
        await until(hasStarted(page), `${what}: ${query}`);
        assert.equal(shown(page).replay, `?second=${second}`, `${what}: ${query}`);
        // The link's second, claimed as the page runs, is stored before the next page opens.
        for (let tries = 0; tries < 100; ++tries) {
          if ((await shownOnDevice(databases)).includes(String(second))) {
            break;
          }
        }
      }
    }
  });

  test('site data blocked: the page makes new characters alone, and its note says so', async (t) => {
    const page = visit(t, '?second=soon', {
      prepare(window) {
        Object.defineProperty(window, 'indexedDB', {
          get() {
            throw new DOMException('The operation is insecure.', 'SecurityError');
          },
        });
      },
    });
    await until(hasStarted(page), 'the run');
    const note = `The link's second is not a whole number, so here is a new character. ${SHOWN_NOTE}`;
    assert.deepEqual(shown(page), await runShown(LIVE_SECOND, { note }));
    page.type('x');
    await until(hasEnded(page), 'the ending');
    page.element('again').click();
    await until(hasStarted(page), 'the new run');
    assert.deepEqual(shown(page), await runShown(LIVE_SECOND + 1n, { note: SHOWN_NOTE }));
  });

  test("the site's page offers a new release on its line, and the list's Clear speaks", async (t) => {
    const waiting = standInWorker('installed');
    const registration = standInRegistration({ active: standInWorker('activated'), waiting });
    const page = visit(t, '', {
      site: true,
      serviceWorker: standInContainer(registration),
    });
    await until(() => !page.element('update').hidden, 'the offer');
    page.element('update-start').click();
    assert.deepEqual(waiting.posted, [START_NEW_RELEASE]);
    page.element('clear').click();
    await until(() => page.element('list-said').textContent !== '', 'the words');
    assert.equal(page.element('list-said').textContent, 'The list is empty.');
  });
});
