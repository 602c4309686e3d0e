// The page's joining of its site under Node, on the page's own document in happy-dom's window, at
// an address, and stand-ins for the browser's workers: only the site's copy of the page, over
// HTTP or HTTPS, links the site's icons and manifest and registers the worker; a page opened
// outside its folder's URL goes into the folder, or says what to change; a browser without
// workers still runs the page; a worker that is refused, or that can't cache its folder's release,
// is said on the page's note; a new release is offered once it waits to replace the running one,
// started by its control, and started by the control of every other tab as well.
// Usage: node join_site_test.mjs
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { setTimeout as pause } from 'node:timers/promises';
import { joinSite, SITE_WORDS } from '../../app/web/join_site.mjs';
import { NOT_CACHED, START_NEW_RELEASE } from '../../app/web/release_cache.mjs';
import { MANIFEST, TAB_ICON, TOUCH_ICON, WORKER } from '../../app/web/site_files.mjs';
import {
  pageWindow,
  standInContainer,
  standInRegistration,
  standInWorker as worker,
} from './stand_ins.mjs';

const SITE = 'https://games.quillmoor.test/tables/';

// The page at an address, the site's copy or not, with the browser's workers; joined. The links of
// its head are given by their rel and href, the page's own icon's as 'own'; note is what the
// site's note says, '' where it is hidden.
async function join(t, url, { site = true, serviceWorker, prepare = () => {} } = {}) {
  const window = pageWindow(t, url, { site, serviceWorker });
  prepare(window);
  const { head } = window.document;
  const ownIcon = head.querySelector('link[rel="icon"]');
  const reload = t.mock.method(window.location, 'reload', () => {});
  const replace = t.mock.method(window.location, 'replace', () => {});
  const element = (id) => window.document.getElementById(id);
  const controls = { update: element('update'), start: element('update-start') };
  await joinSite(window, controls);
  const siteNote = element('site-note');
  const links = [...head.querySelectorAll('link')].map((link) => [
    link.rel,
    link === ownIcon ? 'own' : link.getAttribute('href'),
  ]);
  const note = () => (siteNote.hidden ? '' : siteNote.textContent);
  return { window, reload, replace, controls, links, note, siteNote };
}

const SITE_LINKS = [
  ['icon', TAB_ICON.url],
  ['icon', 'own'],
  ['manifest', MANIFEST.url],
  ['apple-touch-icon', TOUCH_ICON.url],
];

describe('join_site.mjs', () => {
  test('only the site page over HTTP or HTTPS links the site and registers its worker', async (t) => {
    for (const [url, site, joins] of [
      [SITE, true, true],
      ['http://127.0.0.1:8080/', true, true],
      ['file:///home/quillmoor/index.html', true, false],
      ['file:///home/quillmoor/quillmoor.html', false, false],
      [SITE, false, false],
    ]) {
      const container = standInContainer(standInRegistration());
      const { links } = await join(t, url, { site, serviceWorker: container });
      const what = `${url}, ${site ? 'the site page' : 'the page'}`;
      assert.deepEqual(links, joins ? SITE_LINKS : [['icon', 'own']], what);
      const registered = joins ? [[WORKER.url, { updateViaCache: 'none' }]] : [];
      assert.deepEqual(container.registered, registered, what);
    }
  });

  test('a browser that caches no workers still links the site', async (t) => {
    const { links } = await join(t, SITE, { serviceWorker: undefined });
    assert.deepEqual(links, SITE_LINKS);
  });

  // A browser refuses a worker of another type than JavaScript's with a SecurityError, and one
  // that it can't fetch or run with a TypeError.
  for (const [what, refusal, words] of [
    [
      'a worker of the wrong type',
      new DOMException('The script has an unsupported MIME type.', 'SecurityError'),
      SITE_WORDS.workerType,
    ],
    [
      'a worker that is not there',
      new TypeError('A bad HTTP response code (404) was received.'),
      SITE_WORDS.workerRefused({ message: 'A bad HTTP response code (404) was received.' }),
    ],
  ]) {
    test(`${what} is said on the page and the console, and the page runs on`, async (t) => {
      const errors = t.mock.method(console, 'error', () => {});
      const { controls, note } = await join(t, SITE, { serviceWorker: standInContainer(refusal) });
      assert.deepEqual(
        errors.mock.calls.map((call) => call.arguments),
        [[`Quillmoor can't be cached for use offline: ${refusal}`]],
      );
      assert.equal(note(), words);
      assert.equal(controls.update.hidden, true);
    });
  }

  test('the words name what stops it, and what to do', () => {
    assert.match(
      SITE_WORDS.workerType,
      /serves service-worker\.js as another type than JavaScript\. The host must serve it as text\/javascript\.$/,
    );
    assert.match(
      SITE_WORDS.notCached(['a: gone']),
      /offline: a: gone\. It will try again the next time you open it online\.$/,
    );
    assert.match(
      SITE_WORDS.notCached(['a: gone', 'b', 'c']),
      /offline: a: gone, and 2 more\. It will/,
    );
    assert.match(
      SITE_WORDS.workerRefused(new TypeError('gone')),
      /its worker, service-worker\.js \(gone\)\. It will try again/,
    );
    assert.match(
      SITE_WORDS.outsideFolder,
      /Turn off the host's "clean URLs" or "trailing slash" setting for the folder\.$/,
    );
  });

  test('each launch checks for a new release, and a failed check is let go', async (t) => {
    for (const update of [async (t) => {}, async () => Promise.reject(new TypeError('offline'))]) {
      const registration = standInRegistration({ update });
      await join(t, SITE, { serviceWorker: standInContainer(registration) });
      assert.equal(registration.updates, 1);
    }
    // A rejection left unhandled would end the test here.
    await pause(10);
  });

  test("the worker's reasons go to the console, and its own folder's to the note", async (t) => {
    const errors = t.mock.method(console, 'error', () => {});
    const container = standInContainer(standInRegistration());
    const { note } = await join(t, `${SITE}index.html?second=7`, { serviceWorker: container });
    assert.equal(container.started, true, 'messages flow from the start');
    const told = (data) => {
      container.dispatchEvent(Object.assign(new Event('message'), { data }));
      return note();
    };
    const notCached = (scope, reasons) => ({
      type: NOT_CACHED,
      why: reasons.join('; '),
      scope,
      reasons,
    });
    assert.equal(told(notCached(`${SITE}other/`, ['index.html: gone'])), '', 'another folder');
    assert.equal(
      told(notCached(SITE, ['a: gone', 'b: gone'])),
      SITE_WORDS.notCached(['a: gone', 'b: gone']),
    );
    assert.equal(
      told({ type: 'other', scope: SITE, reasons: ['x'] }),
      SITE_WORDS.notCached(['a: gone', 'b: gone']),
    );
    assert.equal(told(null), SITE_WORDS.notCached(['a: gone', 'b: gone']));
    assert.deepEqual(
      errors.mock.calls.map((call) => call.arguments),
      [['index.html: gone'], ['a: gone; b: gone']],
    );
  });

  test('a release that installs after all takes the note away', async (t) => {
    t.mock.method(console, 'error', () => {});
    const registration = standInRegistration();
    const container = standInContainer(registration);
    const { note, siteNote } = await join(t, SITE, { serviceWorker: container });
    const data = { type: NOT_CACHED, why: 'x: gone', scope: SITE, reasons: ['x: gone'] };
    container.dispatchEvent(Object.assign(new Event('message'), { data }));
    const installing = worker('installing');
    registration.installing = installing;
    registration.dispatchEvent(new Event('updatefound'));
    installing.state = 'installed';
    installing.dispatchEvent(new Event('statechange'));
    assert.deepEqual([note(), siteNote.hidden], ['', true]);
  });

  test('a release that waits to replace the running one is offered, and started on asking', async (t) => {
    const waiting = worker('installed');
    const registration = standInRegistration({ active: worker('activated'), waiting });
    const container = standInContainer(registration);
    const { reload, controls } = await join(t, SITE, { serviceWorker: container });
    assert.equal(controls.update.hidden, false);
    // Another page's start of the release reloads this one no sooner than its own asking.
    container.dispatchEvent(new Event('controllerchange'));
    assert.equal(reload.mock.callCount(), 0);
    controls.start.click();
    assert.deepEqual(waiting.posted, [START_NEW_RELEASE]);
    container.dispatchEvent(new Event('controllerchange'));
    assert.equal(reload.mock.callCount(), 1);
  });

  test('a return visit with no release waiting offers none', async (t) => {
    const registration = standInRegistration({ active: worker('activated') });
    const { controls } = await join(t, SITE, { serviceWorker: standInContainer(registration) });
    assert.equal(controls.update.hidden, true);
  });

  test('a first install is no new release, and a release found later is offered once installed', async (t) => {
    const registration = standInRegistration({ waiting: worker('installed') });
    const { controls } = await join(t, SITE, { serviceWorker: standInContainer(registration) });
    assert.equal(controls.update.hidden, true, 'a first install, with no worker to replace');

    // An update found without a worker installing, then one that installs.
    registration.dispatchEvent(new Event('updatefound'));
    registration.active = worker('activated');
    const installing = worker('installing');
    registration.installing = installing;
    registration.dispatchEvent(new Event('updatefound'));
    for (const state of ['installing', 'redundant']) {
      installing.state = state;
      installing.dispatchEvent(new Event('statechange'));
      assert.equal(controls.update.hidden, true, state);
    }
    installing.state = 'installed';
    installing.dispatchEvent(new Event('statechange'));
    assert.equal(controls.update.hidden, false);
    controls.start.click();
    assert.deepEqual(installing.posted, [START_NEW_RELEASE]);
  });

  test('an offer names the newest release that waits', async (t) => {
    const first = worker('installed');
    const registration = standInRegistration({ active: worker('activated'), waiting: first });
    const { controls } = await join(t, SITE, { serviceWorker: standInContainer(registration) });
    const newer = worker('installing');
    registration.installing = newer;
    registration.dispatchEvent(new Event('updatefound'));
    newer.state = 'installed';
    newer.dispatchEvent(new Event('statechange'));
    controls.start.click();
    assert.deepEqual([first.posted, newer.posted], [[], [START_NEW_RELEASE]]);
  });

  test('a first install found later is no new release either', async (t) => {
    const registration = standInRegistration();
    const { controls } = await join(t, SITE, { serviceWorker: standInContainer(registration) });
    const installing = worker('installing');
    registration.installing = installing;
    registration.dispatchEvent(new Event('updatefound'));
    installing.state = 'installed';
    installing.dispatchEvent(new Event('statechange'));
    assert.equal(controls.update.hidden, true);
  });

  // Two tabs of the old release, each offering the new one: one tab starts it, and the other,
  // whose controller changes under it, offers it still, and its control loads it.
  test('a release started in another tab is offered, and started by a reload', async (t) => {
    const waiting = worker('installed');
    const registration = standInRegistration({ active: worker('activated'), waiting });
    const container = standInContainer(registration, { controller: worker('activated') });
    const { reload, controls } = await join(t, SITE, { serviceWorker: container });
    waiting.state = 'activated';
    container.controller = waiting;
    container.dispatchEvent(new Event('controllerchange'));
    assert.equal(reload.mock.callCount(), 0, 'no reload under the person');
    assert.equal(controls.update.hidden, false);
    controls.start.click();
    assert.deepEqual([reload.mock.callCount(), waiting.posted], [1, []]);
  });

  test('a tab with no release offered is offered the one that another tab started', async (t) => {
    const registration = standInRegistration({ active: worker('activated') });
    const container = standInContainer(registration, { controller: worker('activated') });
    const { reload, controls } = await join(t, SITE, { serviceWorker: container });
    container.controller = worker('activated');
    container.dispatchEvent(new Event('controllerchange'));
    assert.equal(controls.update.hidden, false);
    controls.start.click();
    assert.equal(reload.mock.callCount(), 1);
  });

  test("a first install's claim offers nothing", async (t) => {
    const registration = standInRegistration();
    const container = standInContainer(registration);
    const { reload, controls } = await join(t, SITE, { serviceWorker: container });
    container.controller = worker('activated');
    container.dispatchEvent(new Event('controllerchange'));
    assert.equal(controls.update.hidden, true);
    assert.equal(reload.mock.callCount(), 0);
  });

  // Started by another tab before this one hears of it, the offered release loads at once.
  for (const state of ['activating', 'activated']) {
    test(`an offered release ${state} already is loaded by the control`, async (t) => {
      const waiting = worker('installed');
      const registration = standInRegistration({ active: worker('activated'), waiting });
      const { reload, controls } = await join(t, SITE, {
        serviceWorker: standInContainer(registration, { controller: worker('activated') }),
      });
      waiting.state = state;
      controls.start.click();
      assert.deepEqual([reload.mock.callCount(), waiting.posted], [1, []]);
    });
  }

  // What becomes of the offer as the offered release, or a newer one, changes state, or another
  // tab starts the newer one.
  const change = (changed, state) => {
    changed.state = state;
    changed.dispatchEvent(new Event('statechange'));
  };
  for (const [what, steps, offered] of [
    ['dropped', ({ waiting }) => change(waiting, 'redundant'), false],
    ['activating', ({ waiting }) => change(waiting, 'activating'), true],
    [
      'dropped for a newer one',
      ({ waiting, install }) => {
        install();
        change(waiting, 'redundant');
      },
      true,
    ],
    [
      'dropped once another tab started the newer',
      ({ waiting, startElsewhere }) => {
        startElsewhere();
        change(waiting, 'redundant');
      },
      true,
    ],
  ]) {
    test(`an offered release ${what}`, async (t) => {
      const waiting = worker('installed');
      const registration = standInRegistration({ active: worker('activated'), waiting });
      const container = standInContainer(registration, { controller: worker('activated') });
      const { controls } = await join(t, SITE, { serviceWorker: container });
      const newer = worker('installing');
      steps({
        waiting,
        install() {
          registration.installing = newer;
          registration.dispatchEvent(new Event('updatefound'));
          change(newer, 'installed');
        },
        startElsewhere() {
          container.controller = newer;
          container.dispatchEvent(new Event('controllerchange'));
        },
      });
      assert.equal(!controls.update.hidden, offered);
    });
  }
});

// A page opened outside its folder's URL, with what the tab has tried already: where it goes, or
// what it says. The site is in /tables/quillmoor/.
describe('join_site.mjs outside its folder', () => {
  const HOST = 'https://games.quillmoor.test';
  const FOLDER = '/tables/quillmoor/';
  const TRIED = 'quillmoor.folder-tried';
  const WAYS = [
    ['a folder without its slash', 'tables/quillmoor', [], `${FOLDER}?second=7`],
    ['index without .html', 'tables/quillmoor/index', [], `${FOLDER}?second=7`],
    ['the folder tried', 'tables/quillmoor', [FOLDER], `${FOLDER}index.html?second=7`],
    ['both tried', 'tables/quillmoor', [FOLDER, `${FOLDER}index.html`], null],
    ['a root site without .html', 'index', [], '/?second=7'],
  ];
  for (const [what, path, tried, goes] of WAYS) {
    test(what, async (t) => {
      const container = standInContainer(standInRegistration());
      const { replace, links, note, window } = await join(t, `${HOST}/${path}?second=7`, {
        serviceWorker: container,
        prepare: (window) => window.sessionStorage.setItem(TRIED, JSON.stringify(tried)),
      });
      assert.deepEqual(
        replace.mock.calls.map((call) => call.arguments[0]),
        goes === null ? [] : [`${goes}`],
      );
      assert.equal(note(), goes === null ? SITE_WORDS.outsideFolder : '');
      const kept = window.sessionStorage.getItem(TRIED);
      assert.deepEqual(
        kept === null ? null : JSON.parse(kept),
        goes === null ? null : [...tried, goes.split('?')[0]],
      );
      assert.deepEqual([links, container.registered], [[['icon', 'own']], []], 'nothing joined');
    });
  }

  test('in its folder, the page forgets what was tried', async (t) => {
    for (const path of [FOLDER, `${FOLDER}index.html`]) {
      const { replace, window } = await join(t, HOST + path, {
        serviceWorker: standInContainer(standInRegistration()),
        prepare: (window) => window.sessionStorage.setItem(TRIED, JSON.stringify([FOLDER])),
      });
      assert.equal(replace.mock.callCount(), 0, path);
      assert.equal(window.sessionStorage.getItem(TRIED), null, path);
    }
  });

  // Without the tab's storage, the page can't tell a host that sends it back, so it goes nowhere;
  // what no page wrote there names nothing tried.
  const written = [];
  const holding = (value) => () => ({
    getItem: () => value,
    setItem: (key, list) => written.push([key, JSON.parse(list)]),
    removeItem() {},
  });
  for (const [what, storage, goes] of [
    [
      'blocked',
      () => {
        throw new DOMException('The operation is insecure.', 'SecurityError');
      },
      false,
    ],
    [
      'full',
      () => ({
        getItem: () => null,
        setItem() {
          throw new DOMException('Full.', 'QuotaExceededError');
        },
        removeItem() {},
      }),
      false,
    ],
    ['holding no JSON', holding('{'), true],
    ['holding an object', holding('{"length": 2}'), true],
  ]) {
    test(`the tab's storage ${what}`, async (t) => {
      written.length = 0;
      const { replace, note } = await join(t, `${HOST}/tables/quillmoor`, {
        serviceWorker: standInContainer(standInRegistration()),
        prepare: (window) => Object.defineProperty(window, 'sessionStorage', { get: storage }),
      });
      const went = replace.mock.calls.map((call) => call.arguments[0]);
      assert.deepEqual([went, note()], goes ? [[FOLDER], ''] : [[], SITE_WORDS.outsideFolder]);
      assert.deepEqual(written, goes ? [[TRIED, [FOLDER]]] : []);
    });
  }
});
