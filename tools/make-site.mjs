// Makes the site for a static host around the site's copy of the page, index.html, which
// make-page.mjs has written into the folder: the web app manifest, the icons, and the worker that
// caches them all for offline use, bundled by esbuild with the release's name and the digests of
// the files it caches; app/web/site_files.mjs names them all. Then packs the folder into a
// reproducible archive, with a .sha256 beside it; the build fails where the archive weighs more
// than its budget.
// Usage: node make-site.mjs --site DIR --manifest MANIFEST --description TEXT --icon ICON.svg \
//          --touch-icon ICON.png --tab-icon ICON.png --maskable-icon ICON.png --worker ENTRY.mjs \
//          --archive SITE.tar.gz --prefix NAME --epoch SECONDS --budget BYTES --depfile SITE.d
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';
import { writeDepfile } from './depfile.mjs';
import {
  ICON,
  CACHED_FILES,
  MANIFEST,
  MASKABLE_ICON,
  SITE_FILES,
  TAB_ICON,
  TOUCH_ICON,
  WORKER,
} from '../app/web/site_files.mjs';

const NAMES = [
  'site',
  'manifest',
  'description',
  'icon',
  'touch-icon',
  'tab-icon',
  'maskable-icon',
  'worker',
  'archive',
  'prefix',
  'epoch',
  'budget',
  'depfile',
];
const { values: options } = parseArgs({
  options: Object.fromEntries(NAMES.map((name) => [name, { type: 'string' }])),
});

function fail(message) {
  console.error(`make-site: ${message}`);
  process.exit(1);
}

// parseArgs leaves out an option that isn't given, so each is looked for by name.
for (const name of NAMES) {
  if (options[name] === undefined) {
    fail(`--${name} is not given`);
  }
}
if (process.env.SOURCE_DATE_EPOCH !== undefined) {
  options.epoch = process.env.SOURCE_DATE_EPOCH;
}
const esbuild = await import('esbuild').catch((failure) =>
  fail(`esbuild is not installed (npm ci in the project's folder): ${failure.message}`),
);
const site = (name) => join(options.site, name);

const manifest = readFileSync(options.manifest, 'utf8').replace(
  '@DESCRIPTION@',
  JSON.stringify(options.description).slice(1, -1),
);
// A manifest's icon that the site doesn't hold would fail only on the device that asks for it.
for (const { src } of JSON.parse(manifest).icons) {
  if (!SITE_FILES.some((entry) => entry.url === src)) {
    fail(`the manifest names an icon ${src} that the site's files don't hold`);
  }
}
writeFileSync(site(MANIFEST.file), manifest);
copyFileSync(options.icon, site(ICON.file));
copyFileSync(options['touch-icon'], site(TOUCH_ICON.file));
copyFileSync(options['tab-icon'], site(TAB_ICON.file));
copyFileSync(options['maskable-icon'], site(MASKABLE_ICON.file));

// The release is named by what it caches, each file by its URL and bytes, and the worker checks
// each file it fetches against its digest.
const digests = {};
const releaseHash = createHash('sha256');
for (const { url, file } of CACHED_FILES) {
  const bytes = readFileSync(site(file));
  digests[url] = createHash('sha256').update(bytes).digest('hex');
  releaseHash.update(`${url}\0${digests[url]}\0`);
}
const release = releaseHash.digest('hex').slice(0, 16);

const siteFacts = {
  name: 'site-facts',
  setup(build) {
    build.onResolve({ filter: /^quillmoor:site$/ }, () => ({ path: 'site', namespace: 'facts' }));
    build.onLoad({ filter: /.*/, namespace: 'facts' }, () => ({
      contents:
        `export const RELEASE = ${JSON.stringify(release)};\n` +
        `export const DIGESTS = ${JSON.stringify(digests)};\n`,
      loader: 'js',
    }));
  },
};
const worker = await esbuild
  .build({
    entryPoints: [options.worker],
    bundle: true,
    minify: true,
    format: 'iife',
    plugins: [siteFacts],
    legalComments: 'none',
    write: false,
    metafile: true,
    logLevel: 'silent',
  })
  .catch((failure) => fail(`esbuild failed: ${failure.message}`));
writeFileSync(site(WORKER.file), worker.outputFiles[0].text);

// Each entry in name order, owned by root, with the release's time and the usual modes, so that
// the bytes depend on the files alone.
const files = SITE_FILES.map((entry) => entry.file).sort();
const tar = spawnSync(
  'tar',
  [
    '--create',
    '--format=gnu',
    '--file=-',
    `--directory=${options.site}`,
    '--owner=0',
    '--group=0',
    '--numeric-owner',
    '--mode=u=rw,go=r',
    `--mtime=@${options.epoch}`,
    `--transform=s,^,${options.prefix}/,`,
    ...files,
  ],
  { env: { ...process.env, LC_ALL: 'C' }, maxBuffer: 1 << 24 },
);
if (tar.error !== undefined || tar.status !== 0) {
  fail(`tar failed: ${tar.error?.message ?? tar.stderr}`);
}
const archive = gzipSync(tar.stdout, { level: 9 });
if (archive.length > Number(options.budget)) {
  fail(`the site weighs ${archive.length} bytes gzipped, above its budget of ${options.budget}`);
}
writeFileSync(options.archive, archive);
// The site's facts are made here, so they are no input of the build.
writeDepfile(options.depfile, options.archive, worker.metafile, ['facts']);
const digest = createHash('sha256').update(archive).digest('hex');
writeFileSync(`${options.archive}.sha256`, `${digest}  ${basename(options.archive)}\n`);
