// Makes the site for a static host around the site's copy of the page, index.html, which
// make-page.mjs has written into the folder, and the PNG icons, which the build has drawn into it:
// the web app manifest, with the icons that the site's table names for it, the SVG icon, and the
// worker that caches them all for offline use, bundled by esbuild with the release's name and the
// digests of the files it caches; app/web/site_files.mjs names them all. Then packs the folder into
// a reproducible archive, with a .sha256 beside it; the build fails where the archive weighs more
// than its budget.
// Usage: node make-site.mjs --site DIR --manifest MANIFEST --description TEXT --icon ICON.svg \
//          --worker ENTRY.mjs --archive SITE.tar.gz --prefix NAME --epoch SECONDS \
//          --budget BYTES --depfile SITE.d
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { format, resolveConfig } from 'prettier';
import { bundle } from './bundle.mjs';
import { budgetOf, readOptions, runAsCommand } from './command.mjs';
import { writeDepfile } from './depfile.mjs';
import { CACHED_FILES, ICON, MANIFEST, SITE_FILES, WORKER } from '../app/web/site_files.mjs';
import { ICONS } from './site_icons.mjs';

const REQUIRED = [
  'site',
  'manifest',
  'description',
  'icon',
  'worker',
  'archive',
  'prefix',
  'epoch',
  'budget',
  'depfile',
];

// The site's options from its command line and the environment, where SOURCE_DATE_EPOCH, if it is
// set, gives the archive's time.
export function siteOptions(args, environment) {
  const { options } = readOptions(args, { required: REQUIRED });
  const epoch = environment.SOURCE_DATE_EPOCH ?? options.epoch;
  return { ...options, epoch, budget: budgetOf(options.budget) };
}

// The manifest, with the description and the icons of the site's table that it lists, written as
// the tree's JSON is formatted.
async function manifestOf(path, description) {
  const manifest = JSON.parse(
    readFileSync(path, 'utf8').replace('@DESCRIPTION@', JSON.stringify(description).slice(1, -1)),
  );
  if ('icons' in manifest) {
    throw new Error(`${path} names icons of its own, where the site's table gives them`);
  }
  const icons = ICONS.filter((icon) => icon.purpose !== undefined).map((icon) => ({
    src: icon.entry.url,
    sizes: icon.pixels === undefined ? 'any' : `${icon.pixels}x${icon.pixels}`,
    type: icon.entry.type,
    purpose: icon.purpose,
  }));
  // Each object of the manifest stays on lines of its own, and each icon on one line where it fits.
  const text = JSON.stringify({ ...manifest, icons: '@ICONS@' }, null, 2).replace(
    '"@ICONS@"',
    JSON.stringify(icons),
  );
  return format(text, { ...(await resolveConfig(path)), parser: 'json' });
}

// The release is named by what it caches, each file by its URL and bytes, and the worker checks
// each file it fetches against its digest.
export function releaseOf(files) {
  const digests = {};
  const releaseHash = createHash('sha256');
  for (const { url, bytes } of files) {
    digests[url] = createHash('sha256').update(bytes).digest('hex');
    releaseHash.update(`${url}\0${digests[url]}\0`);
  }
  return { release: releaseHash.digest('hex').slice(0, 16), digests };
}

// The release's facts, as the worker's import of quillmoor:site.
const FACTS_NAMESPACE = 'facts';
const siteFacts = ({ release, digests }) => ({
  name: 'site-facts',
  setup(build) {
    build.onResolve({ filter: /^quillmoor:site$/ }, () => ({
      path: 'site',
      namespace: FACTS_NAMESPACE,
    }));
    // Stryker disable next-line Regex: the namespace's one path, "site", matches either way
    build.onLoad({ filter: /.*/, namespace: FACTS_NAMESPACE }, () => ({
      contents:
        `export const RELEASE = ${JSON.stringify(release)};\n` +
        `export const DIGESTS = ${JSON.stringify(digests)};\n`,
      loader: 'js',
    }));
  },
});

// The site's files, gzipped in an archive under the prefix: each entry in name order, owned by
// root, with the release's time and the usual modes, so that the bytes depend on the files alone.
function archiveOf(folder, prefix, epoch) {
  const tar = spawnSync('tar', [
    '--create',
    '--format=gnu',
    '--file=-',
    `--directory=${folder}`,
    '--owner=0',
    '--group=0',
    '--numeric-owner',
    '--mode=u=rw,go=r',
    `--mtime=@${epoch}`,
    `--transform=s,^,${prefix}/,`,
    ...SITE_FILES.map((entry) => entry.file).sort(),
  ]);
  // A tar that can't be started has no status either.
  if (tar.status !== 0) {
    throw new Error(`tar failed: ${tar.error?.message ?? tar.stderr}`);
  }
  return gzipSync(tar.stdout, { level: 9 });
}

export async function makeSite(options) {
  const site = (name) => join(options.site, name);
  writeFileSync(site(MANIFEST.file), await manifestOf(options.manifest, options.description));
  copyFileSync(options.icon, site(ICON.file));
  const facts = releaseOf(
    CACHED_FILES.map(({ url, file }) => ({ url, bytes: readFileSync(site(file)) })),
  );
  const { script, metafile } = await bundle(options.worker, siteFacts(facts));
  writeFileSync(site(WORKER.file), script);
  const archive = archiveOf(options.site, options.prefix, options.epoch);
  if (archive.length > options.budget) {
    throw new Error(
      `the site weighs ${archive.length} bytes gzipped, above its budget of ${options.budget}`,
    );
  }
  writeFileSync(options.archive, archive);
  // The site's facts are made here, so they are no input of the build.
  writeDepfile(options.depfile, options.archive, metafile, FACTS_NAMESPACE);
  const digest = createHash('sha256').update(archive).digest('hex');
  writeFileSync(`${options.archive}.sha256`, `${digest}  ${basename(options.archive)}\n`);
}

runAsCommand(import.meta, 'make-site', (args) => makeSite(siteOptions(args, process.env)));
