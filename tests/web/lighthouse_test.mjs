// Lighthouse's audits of the site in Chromium, over local HTTP from a static host: performance,
// accessibility and best practices each score 100, and the page has a meta description, which
// search engines show.
// Usage: node lighthouse_test.mjs SITE
import { check, finish, killHost, skip, startEngineOrSkip, startStaticHost } from './checks.mjs';
import { freePort } from './engines.mjs';

const [sitePath] = process.argv.slice(2);
const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];
const FULL_MARKS = ['performance', 'accessibility', 'best-practices'];

const { default: lighthouse } = await import('lighthouse').catch((failure) =>
  skip(`${failure.message} (npm ci)`),
);
const engine = await startEngineOrSkip('chromium');
const port = await freePort();
const host = await startStaticHost(sitePath, port);
try {
  await engine.open('about:blank');
  const url = `http://127.0.0.1:${port}/`;
  const result = await lighthouse(
    url,
    { logLevel: 'error', output: 'json', onlyCategories: CATEGORIES },
    undefined,
    engine.puppeteerPage(),
  );
  const { categories, audits, runtimeError } = result.lhr;
  check('Lighthouse ran', runtimeError === undefined, JSON.stringify(runtimeError));
  console.log(`${engine.version}, Lighthouse ${result.lhr.lighthouseVersion}, ${url}`);
  for (const name of CATEGORIES) {
    const score = Math.round((categories[name]?.score ?? 0) * 100);
    const lost = Object.values(audits)
      .filter(
        (audit) =>
          audit.score !== null && audit.score < 1 && audit.scoreDisplayMode !== 'informative',
      )
      .filter((audit) =>
        categories[name]?.auditRefs.some((ref) => ref.id === audit.id && ref.weight > 0),
      )
      .map((audit) => `${audit.id}: ${audit.title} (${audit.displayValue ?? audit.score})`);
    if (FULL_MARKS.includes(name)) {
      check(`${name}: ${score}`, score === 100, lost.join('\n'));
    } else {
      console.log(`     ${name}: ${score}${lost.length === 0 ? '' : `; ${lost.join('; ')}`}`);
    }
  }
  check('the page has a meta description', audits['meta-description']?.score === 1);
} finally {
  await killHost(host);
  await engine.close().catch(() => {});
}
finish();
