// Lighthouse's audits of the site over local HTTP from a static host, in the registry's engine
// that speaks the DevTools protocol: accessibility, best practices and SEO each score 100 (but for
// robots.txt, which is the host's), and of performance, the audits of what the page itself
// controls pass (render-blocking resources, unminified and unused script and style, its weight,
// its images, the size of its DOM). The performance score moves with the machine's load, so it is
// printed here and measured in bench/.
// Usage: node lighthouse_test.mjs SITE
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { killHost, skip, skipUnlessStartable, startStaticHost } from './checks.mjs';
import { capabilitiesOf, ENGINES, freePort, startEngine } from './engines.mjs';

const [sitePath] = process.argv.slice(2);
const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];
const FULL_MARKS = ['accessibility', 'best-practices', 'seo'];
// The performance audits whose result the page's own bytes and markup decide, whatever the load.
const PAGE_AUDITS = [
  'render-blocking-resources',
  'unminified-css',
  'unminified-javascript',
  'unused-css-rules',
  'unused-javascript',
  'duplicated-javascript',
  'legacy-javascript',
  'total-byte-weight',
  'dom-size',
  'uses-responsive-images',
  'offscreen-images',
  'uses-optimized-images',
  'modern-image-formats',
  'efficient-animated-content',
  'unsized-images',
  'font-display',
  'no-document-write',
  'uses-passive-event-listeners',
  'viewport',
];
// The audits of what the host's root serves, not the site: robots.txt, which Lighthouse can't
// fetch from the static host of the tests.
const HOST_AUDITS = ['robots-txt'];
// What a page fetches that can hold up its first paint.
const BLOCKING_TYPES = ['Stylesheet', 'Script', 'Font'];

const { default: lighthouse } = await import('lighthouse').catch((failure) =>
  skip(`${failure.message} (npm ci)`),
);
const engineName = Object.keys(ENGINES).find((name) => capabilitiesOf(ENGINES[name]).devTools);
if (engineName === undefined) {
  skip('no engine of the registry speaks the DevTools protocol');
}
await skipUnlessStartable(engineName);

const passed = (audit) => audit?.score === 1 || audit?.scoreDisplayMode === 'notApplicable';
const shown = (audit) => `${audit.id}: ${audit.title} (${audit.displayValue ?? audit.score})`;

describe(`Lighthouse in ${engineName}`, () => {
  let engine;
  let host;
  let lhr;
  before(async () => {
    ({ engine } = await startEngine(engineName));
    const port = await freePort();
    host = await startStaticHost(sitePath, port);
    await engine.open('about:blank');
    const url = `http://127.0.0.1:${port}/`;
    const result = await lighthouse(
      url,
      { logLevel: 'error', output: 'json', onlyCategories: CATEGORIES },
      undefined,
      engine.puppeteerPage(),
    );
    lhr = result.lhr;
    console.log(`${engine.version}, Lighthouse ${lhr.lighthouseVersion}, ${url}`);
  });
  after(async () => {
    if (host !== undefined) {
      await killHost(host);
    }
    await engine?.close().catch(() => {});
  });

  test('the scores', async (t) => {
    assert.equal(lhr.runtimeError, undefined, JSON.stringify(lhr.runtimeError));
    for (const name of CATEGORIES) {
      const category = lhr.categories[name];
      const score = Math.round((category?.score ?? 0) * 100);
      const lost = Object.values(lhr.audits)
        .filter((audit) => audit.score !== null && audit.score < 1)
        .filter((audit) => audit.scoreDisplayMode !== 'informative')
        .filter((audit) =>
          category?.auditRefs.some((ref) => ref.id === audit.id && ref.weight > 0),
        );
      const hosts = lost.filter((audit) => HOST_AUDITS.includes(audit.id));
      const pages = lost.filter((audit) => !HOST_AUDITS.includes(audit.id));
      if (FULL_MARKS.includes(name)) {
        const spared =
          hosts.length === 0 ? '' : `, all but the host's ${hosts.map(shown).join(', ')}`;
        await t.test(`${name}: ${score}${spared}`, () =>
          assert.deepEqual(pages.map(shown), [], 'the audits that the page loses'),
        );
      } else {
        console.log(
          `     ${name}: ${score}${lost.length === 0 ? '' : `; ${lost.map(shown).join('; ')}`}`,
        );
      }
    }
  });

  test('the performance audits of what the page controls', async (t) => {
    for (const id of PAGE_AUDITS) {
      const audit = lhr.audits[id];
      if (id === 'render-blocking-resources' && audit?.scoreDisplayMode === 'error') {
        // A Lighthouse older than the browser can fail to read its trace, as 12.2.3 fails on
        // Chromium 156's ("Cannot read properties of undefined (reading 'frame_sequence')"); the
        // requests then say what blocks the first paint.
        console.log(`note: Lighthouse can't judge ${id} here: ${audit.errorMessage}`);
        const blocking = lhr.audits['network-requests'].details.items.filter((request) =>
          BLOCKING_TYPES.includes(request.resourceType),
        );
        await t.test(`${id}: no stylesheet, script or font is fetched`, () =>
          assert.deepEqual(
            blocking.map((request) => `${request.resourceType} ${request.url}`),
            [],
          ),
        );
        continue;
      }
      await t.test(audit === undefined ? `${id}: no such audit` : shown(audit), () =>
        assert.ok(passed(audit), audit?.errorMessage ?? audit?.explanation ?? ''),
      );
    }
  });
});
