// The site's maker, on a site made from small fixtures: the worker holds the digest of every file
// of the site but itself, and the release's name from them; the manifest lists the table's icons;
// the archive holds the site's files in name order, owned by root, at the release's time, and the
// same bytes for the same files whatever their times and modes; it keeps to its budget, and its
// depfile names the worker's modules; a missing option fails it.
// Usage: node make_site_test.mjs
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  chmodSync,
  cpSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  utimesSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { runInNewContext } from 'node:vm';
import { gunzipSync, gzipSync } from 'node:zlib';
import { check, resolveConfig } from 'prettier';
import { ICON, MANIFEST, SITE_FILES, WORKER } from '../../app/web/site_files.mjs';
import { makeSite, releaseOf, siteOptions } from '../../tools/make-site.mjs';

const source = (path) => fileURLToPath(new URL(`../../${path}`, import.meta.url));
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

const folder = mkdtempSync(join(tmpdir(), 'make-site-'));
after(() => rmSync(folder, { recursive: true, force: true }));
const at = (name) => join(folder, name);
const FIXTURES = {
  'worker.mjs': `import { DIGESTS, RELEASE } from 'quillmoor:site';
import { named } from './named.mjs';
globalThis.facts = named({ RELEASE, DIGESTS });
`,
  'named.mjs': 'export const named = (facts) => facts;\n',
  // Only quillmoor:site is the release's facts.
  'misnamed.mjs': `import * as one from 'quillmoor:sites';
import * as two from 'my-quillmoor:site';
globalThis.facts = { one, two };
`,
  'icon.svg': '<svg viewBox="0 0 8 8"/>\n',
  'own-icons.webmanifest': '{ "name": "Quillmoor", "icons": [] }\n',
};
for (const [name, text] of Object.entries(FIXTURES)) {
  writeFileSync(at(name), text);
}

// The site's folder as the build leaves it for the maker: the page and the PNG icons.
const MADE_BY_THE_MAKER = [MANIFEST, ICON, WORKER];
function siteFolder(name) {
  const site = at(name);
  mkdirSync(site);
  for (const entry of SITE_FILES.filter((each) => !MADE_BY_THE_MAKER.includes(each))) {
    writeFileSync(join(site, entry.file), `the bytes of ${entry.file}\n`);
  }
  return site;
}

const EPOCH = 1767225600;
const OPTIONS = {
  site: siteFolder('site'),
  manifest: source('app/web/quillmoor.webmanifest'),
  description: 'Invents "one" character \\ run',
  icon: at('icon.svg'),
  worker: at('worker.mjs'),
  archive: at('site.tar.gz'),
  prefix: 'quillmoor-site-1.0.0',
  epoch: String(EPOCH),
  budget: 32768,
  depfile: at('site.d'),
};
await makeSite(OPTIONS);
const archive = readFileSync(OPTIONS.archive);
// The site made again, into an archive and a depfile of its own.
const another = (change) =>
  makeSite({ ...OPTIONS, archive: at('another.tar.gz'), depfile: at('another.d'), ...change });
const siteFile = (entry) => readFileSync(join(OPTIONS.site, entry.file));

// The entries of a tar archive, each header's fields that the site's archive sets, and its bytes.
function entriesOf(tar) {
  const entries = [];
  for (let at = 0; tar[at] !== 0;) {
    const field = (from, length) =>
      tar.toString('latin1', at + from, at + from + length).replace(/\0[^]*$/, '');
    const octal = (from, length) => parseInt(field(from, length), 8);
    const size = octal(124, 12);
    entries.push({
      name: field(0, 100),
      type: field(156, 1),
      mode: octal(100, 8),
      owners: [octal(108, 8), octal(116, 8), field(265, 32), field(297, 32)],
      time: octal(136, 12),
      bytes: tar.subarray(at + 512, at + 512 + size),
    });
    at += 512 + Math.ceil(size / 512) * 512;
  }
  return entries;
}

describe('make-site.mjs', () => {
  test("the worker holds the digest of every file of the site but its own, and the release's name", () => {
    const context = {};
    runInNewContext(readFileSync(join(OPTIONS.site, WORKER.file), 'utf8'), context);
    const cached = SITE_FILES.filter((entry) => entry !== WORKER);
    assert.deepEqual(
      { ...context.facts.DIGESTS },
      Object.fromEntries(cached.map((entry) => [entry.url, sha256(siteFile(entry))])),
    );
    assert.equal(
      context.facts.RELEASE,
      releaseOf(cached.map((entry) => ({ url: entry.url, bytes: siteFile(entry) }))).release,
    );
  });

  test("the release's name is short, and changes with any file's URL or bytes", () => {
    const FILES = [
      { url: './', bytes: Buffer.from('page') },
      { url: 'icon.png', bytes: Buffer.from('icon') },
    ];
    const { release, digests } = releaseOf(FILES);
    assert.match(release, /^[0-9a-f]{16}$/);
    assert.deepEqual(digests, { './': sha256('page'), 'icon.png': sha256('icon') });
    assert.equal(releaseOf(structuredClone(FILES)).release, release);
    for (const other of [
      [FILES[0], { ...FILES[1], bytes: Buffer.from('icon!') }],
      [FILES[0], { ...FILES[1], url: 'icon-2.png' }],
      [FILES[0]],
    ]) {
      assert.notEqual(releaseOf(other).release, release, JSON.stringify(other));
    }
  });

  test("the manifest is the source's with the description and the table's icons, formatted", async () => {
    const made = readFileSync(join(OPTIONS.site, MANIFEST.file), 'utf8');
    const { description, ...rest } = JSON.parse(readFileSync(OPTIONS.manifest, 'utf8'));
    assert.equal(description, '@DESCRIPTION@');
    assert.deepEqual(JSON.parse(made), {
      ...rest,
      description: OPTIONS.description,
      icons: [
        { src: 'quillmoor.svg', sizes: 'any', type: 'image/svg+xml', purpose: 'any' },
        { src: 'apple-touch-icon.png', sizes: '180x180', type: 'image/png', purpose: 'any' },
        { src: 'quillmoor-maskable.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
      ],
    });
    const config = await resolveConfig(OPTIONS.manifest);
    assert.ok(await check(made, { ...config, parser: 'json' }), made);
    assert.deepEqual(siteFile(ICON), readFileSync(OPTIONS.icon));
  });

  test('a manifest that names icons of its own fails', async () => {
    const manifest = at('own-icons.webmanifest');
    await assert.rejects(another({ manifest }), {
      message: `${manifest} names icons of its own, where the site's table gives them`,
    });
  });

  test("the archive holds the site's files in name order, owned by root, at the release's time", () => {
    const files = SITE_FILES.map((entry) => entry.file).sort();
    assert.deepEqual(
      entriesOf(gunzipSync(archive)),
      files.map((file) => ({
        name: `${OPTIONS.prefix}/${file}`,
        type: '0',
        mode: 0o644,
        owners: [0, 0, '', ''],
        time: EPOCH,
        bytes: readFileSync(join(OPTIONS.site, file)),
      })),
    );
    assert.deepEqual(gzipSync(gunzipSync(archive), { level: 9 }), archive, 'at the best level');
    const checked = spawnSync('sha256sum', ['--check', '--strict', 'site.tar.gz.sha256'], {
      cwd: folder,
      encoding: 'utf8',
    });
    assert.equal(checked.status, 0, checked.stdout + checked.stderr);
  });

  test('the same files make the same archive, whatever their times and modes', async () => {
    const site = siteFolder('again');
    for (const [index, entry] of SITE_FILES.entries()) {
      cpSync(join(OPTIONS.site, entry.file), join(site, entry.file));
      utimesSync(join(site, entry.file), 1000 + index, 2000 + index);
      chmodSync(join(site, entry.file), index % 2 === 0 ? 0o600 : 0o755);
    }
    await another({ site });
    assert.deepEqual(readFileSync(at('another.tar.gz')), archive);
  });

  test('the archive weighs at most its budget, and a failing tar fails', async () => {
    const budget = archive.length;
    await another({ budget });
    assert.deepEqual(readFileSync(at('another.tar.gz')), archive);
    for (const [change, message] of [
      [
        { budget: budget - 1 },
        `the site weighs ${budget} bytes gzipped, above its budget of ${budget - 1}`,
      ],
      [{ prefix: 'a,b' }, /^tar failed: tar: .+/],
      [{ worker: at('misnamed.mjs') }, /^Build failed with 2 errors/],
    ]) {
      await assert.rejects(another({ ...change, archive: at('failed.tar.gz') }), {
        message,
      });
    }
    assert.ok(!existsSync(at('failed.tar.gz')));
  });

  test("the depfile names the archive and the worker's modules, not the facts it makes", () => {
    const [target, ...inputs] = readFileSync(OPTIONS.depfile, 'utf8').split(/[\s\\]+/);
    assert.equal(target, `${OPTIONS.archive}:`);
    assert.deepEqual(inputs.filter(Boolean).sort(), [at('named.mjs'), at('worker.mjs')]);
  });

  test('each option is needed, the budget is bytes, and SOURCE_DATE_EPOCH gives the time', () => {
    const GIVEN = Object.fromEntries(Object.keys(OPTIONS).map((name) => [name, `${name}.given`]));
    GIVEN.budget = '32768';
    const argsOf = (options) =>
      Object.entries(options).map(([name, value]) => `--${name}=${value}`);
    const expected = { ...GIVEN, budget: 32768 };
    assert.deepEqual(siteOptions(argsOf(GIVEN), {}), expected);
    assert.deepEqual(siteOptions(argsOf(GIVEN), { SOURCE_DATE_EPOCH: '86400' }), {
      ...expected,
      epoch: '86400',
    });
    for (const name of Object.keys(GIVEN)) {
      const { [name]: _, ...missing } = GIVEN;
      assert.throws(() => siteOptions(argsOf(missing), {}), { message: `--${name} is not given` });
    }
    assert.throws(() => siteOptions(argsOf({ ...GIVEN, budget: '32 KB' }), {}), {
      message: 'the budget is a number of bytes, not 32 KB',
    });
    assert.throws(() => siteOptions([...argsOf(GIVEN), 'stray'], {}), {
      message: /^Unexpected argument 'stray'/,
    });
  });

  test("the command fails with its name and the reason, esbuild's told once, status 1", () => {
    const args = Object.entries({ ...OPTIONS, worker: at('missing.mjs') }).map(
      ([name, value]) => `--${name}=${value}`,
    );
    const run = spawnSync(process.execPath, [source('tools/make-site.mjs'), ...args], {
      encoding: 'utf8',
    });
    assert.equal(run.status, 1);
    assert.match(run.stderr, /^make-site: Build failed with 1 error:\n[^]*Could not resolve/);
    assert.equal(run.stderr.match(/Could not resolve/g).length, 1, run.stderr);
  });
});
