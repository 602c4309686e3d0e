// The page's joining of its site under Node, on the page's own document in happy-dom's window, at
// an address, and stand-ins for the browser's workers: only the site's copy of the page, over
// HTTP or HTTPS, links the site's icons and manifest and registers the worker; a browser without
// workers, or one that refuses the worker, still runs the page; a new release is offered once it
// waits to replace the running one, and started by its control; what the worker says it can't
// cache goes to the console.
// Usage: node join_site_test.mjs
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { setTimeout as pause } from 'node:timers/promises';
import { joinSite } from '../../app/web/join_site.mjs';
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
// its head are given by their rel and href, the page's own icon's as 'own'.
async function join(t, url, { site = true, serviceWorker } = {}) {
  const window = pageWindow(t, url, { site, serviceWorker });
  const { head } = window.document;
  const ownIcon = head.querySelector('link[rel="icon"]');
  const reload = t.mock.method(window.location, 'reload', () => {});
  const element = (id) => window.document.getElementById(id);
  const controls = { update: element('update'), start: element('update-start') };
  await joinSite(window, controls);
  const links = [...head.querySelectorAll('link')].map((link) => [
    link.rel,
    link === ownIcon ? 'own' : link.getAttribute('href'),
  ]);
  return { reload, controls, links };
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

  test('a worker that is refused is named on the console, and the page runs on', async (t) => {
    const errors = t.mock.method(console, 'error', () => {});
    const refusal = new DOMException('The script has an unsupported MIME type.', 'SecurityError');
    const { controls } = await join(t, SITE, { serviceWorker: standInContainer(refusal) });
    assert.deepEqual(
      errors.mock.calls.map((call) => call.arguments),
      [[`Quillmoor can't be cached for use offline: ${refusal}`]],
    );
    assert.equal(controls.update.hidden, true);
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

  test("the worker's reasons that it can't cache the release go to the console", async (t) => {
    const errors = t.mock.method(console, 'error', () => {});
    const container = standInContainer(standInRegistration());
    await join(t, SITE, { serviceWorker: container });
    assert.equal(container.started, true, 'messages flow from the start');
    for (const data of [
      { type: NOT_CACHED, why: 'the host answered 404' },
      { type: 'other' },
      null,
    ]) {
      container.dispatchEvent(Object.assign(new Event('message'), { data }));
    }
    assert.deepEqual(
      errors.mock.calls.map((call) => call.arguments),
      [['the host answered 404']],
    );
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
});
