// Makes the page: one HTML file that holds the program's module, its script and its style, with a
// Content-Security-Policy that lets in exactly those by their hashes, and a .sha256 beside it.
// The module is the program linked with its names kept; binaryen's Asyncify lets its read wait,
// instrumenting only the functions that are on the stack while the program waits for a line, and
// the names are then stripped. A warning from wasm-opt (a waiting function it can't find) fails.
// The script is the page's entry module bundled with what it imports by esbuild, minified, with
// the Asyncified module as the text of its import quillmoor:module, one character a byte; the
// style is minified too. The page fails to build above its weight budget, gzipped. With
// --site-page, the site's copy of the page is made too, the same page marked data-site, whose
// script then joins the site; its theme colours come from the site's manifest. The page's icon is
// the drawing, inline as a data URL. The depfile names, for the build, every module that the
// script bundles.
// Usage: node make-page.mjs --wasm-opt PATH --module NAMED.wasm --waiting FUNCTION... \
//          --template PAGE.html.in --style PAGE.css --description TEXT --manifest MANIFEST \
//          --icon ICON.svg --asyncified OUT.wasm --budget BYTES --output PAGE.html \
//          --depfile PAGE.d [--site-page INDEX.html] ENTRY.mjs
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';
import { writeDepfile } from './depfile.mjs';

const { values: options, positionals: entries } = parseArgs({
  allowPositionals: true,
  options: {
    'wasm-opt': { type: 'string' },
    module: { type: 'string' },
    waiting: { type: 'string', multiple: true },
    template: { type: 'string' },
    style: { type: 'string' },
    description: { type: 'string' },
    asyncified: { type: 'string' },
    budget: { type: 'string' },
    output: { type: 'string' },
    depfile: { type: 'string' },
    manifest: { type: 'string' },
    icon: { type: 'string' },
    'site-page': { type: 'string' },
  },
});

function fail(message) {
  console.error(`make-page: ${message}`);
  process.exit(1);
}

if (options.waiting === undefined) {
  fail('no --waiting function is given: the read would trap at its first wait');
}
const required = [
  'wasm-opt',
  'module',
  'template',
  'style',
  'description',
  'manifest',
  'icon',
  'asyncified',
  'budget',
  'output',
  'depfile',
];
for (const name of required.filter((name) => options[name] === undefined)) {
  fail(`--${name} is not given`);
}
if (!/^[1-9][0-9]*$/.test(options.budget)) {
  fail(`the budget is a number of bytes, not ${options.budget}`);
}
if (entries.length !== 1) {
  fail(`one entry module is needed, not ${entries.length}`);
}
const esbuild = await import('esbuild').catch((failure) =>
  fail(`esbuild is not installed (npm ci in the project's folder): ${failure.message}`),
);

const transform = spawnSync(
  options['wasm-opt'],
  [
    options.module,
    '--asyncify',
    '--pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read',
    // wasm-opt splits the list at the commas outside brackets, so the C++ signatures stay whole.
    `--pass-arg=asyncify-onlylist@${options.waiting.join(',')}`,
    '-Oz',
    '--strip-debug',
    '--strip-producers',
    '-o',
    options.asyncified,
  ],
  { encoding: 'utf8' },
);
if (transform.error !== undefined) {
  fail(`wasm-opt could not be run from ${options['wasm-opt']}: ${transform.error.message}`);
}
if (transform.status !== 0 || transform.stderr !== '') {
  fail(`wasm-opt failed:\n${transform.stderr}`);
}

// The program's module, for the page's import of quillmoor:module: a placeholder in the bundle,
// which the module's bytes then replace, each byte the character of its code. gzip packs that
// text about 2 KB tighter than base64, and esbuild would escape the bytes its own way.
const MODULE_PLACEHOLDER = 'quillmoor-module-bytes';
const programModule = {
  name: 'program-module',
  setup(build) {
    build.onResolve({ filter: /^quillmoor:module$/ }, () => ({
      path: options.asyncified,
      namespace: 'program-module',
    }));
    build.onLoad({ filter: /.*/, namespace: 'program-module' }, () => ({
      contents: `export default ${JSON.stringify(MODULE_PLACEHOLDER)};`,
      loader: 'js',
    }));
  },
};
// A string literal of the bytes that stays whole in an HTML script element: the HTML parser
// turns a NUL into U+FFFD and a CR into a LF, and a "<" could start "</script" or "<!--".
const ESCAPES = { '\\': '\\\\', '"': '\\"', '\n': '\\n', '\r': '\\r', '\0': '\\x00', '<': '\\x3c' };
const literalOf = (bytes) =>
  `"${Array.from(bytes, (byte) => String.fromCharCode(byte))
    .map((character) => ESCAPES[character] ?? character)
    .join('')}"`;
const bundled = await esbuild
  .build({
    entryPoints: entries,
    bundle: true,
    minify: true,
    format: 'iife',
    plugins: [programModule],
    legalComments: 'none',
    write: false,
    metafile: true,
    logLevel: 'silent',
  })
  .catch((failure) => fail(`esbuild failed: ${failure.message}`));
const placeholders = bundled.outputFiles[0].text
  .trimEnd()
  .split(JSON.stringify(MODULE_PLACEHOLDER));
if (placeholders.length !== 2) {
  fail(`the bundle holds the module's place ${placeholders.length - 1} times, not once`);
}
const script = placeholders.join(literalOf(readFileSync(options.asyncified)));
const text = (path) => readFileSync(path, 'utf8');
// The style's comments are for its readers here, not for every visitor's download.
const style = (
  await esbuild
    .transform(text(options.style), { loader: 'css', minify: true, legalComments: 'none' })
    .catch((failure) => fail(`esbuild could not read the style: ${failure.message}`))
).code.trimEnd();
if (/<\/script/i.test(script) || /<\/style/i.test(style)) {
  fail('a script or the style would end its element early');
}

const hash = (content) => `'sha256-${createHash('sha256').update(content).digest('base64')}'`;
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  // The page's icon is its own data URL, or browsers would ask its host for /favicon.ico; on a
  // site, it links the site's PNG icon, manifest, touch icon and worker.
  "img-src 'self' data:",
  "manifest-src 'self'",
  "worker-src 'self'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');
const escaped = (content) =>
  content.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

// The drawing as a data URL, without its declaration, comments and runs of blanks, its double
// quotes made single for the attribute, and only what no URL holds as it is percent-encoded (and
// "&", for the markup): gzip packs that about 200 bytes tighter than base64.
function iconUrlOf(drawing) {
  if (drawing.includes("'")) {
    fail("the icon's drawing holds a single quote, which its data URL keeps for double quotes");
  }
  const markup = drawing
    .replace(/<\?xml[^>]*\?>|<!--[^]*?-->/g, '')
    .replace(/\s+/g, ' ')
    .replace(/> </g, '><')
    .trim()
    .replaceAll('"', "'");
  return `data:image/svg+xml,${markup.replace(/[^A-Za-z0-9!$'()*+,\-./:;=?@_~]/g, encodeURIComponent)}`;
}

const manifest = JSON.parse(text(options.manifest));
const fields = {
  CONTENT_SECURITY_POLICY: policy,
  DESCRIPTION: escaped(options.description),
  ICON: iconUrlOf(text(options.icon)),
  THEME_LIGHT: escaped(manifest.theme_color),
  THEME_DARK: escaped(manifest.color_scheme_dark.theme_color),
  STYLE: style,
  SCRIPT: script,
};
const pageOf = (site) =>
  text(options.template).replace(/@([A-Z_]+)@/g, (whole, field) => {
    if (field === 'SITE') {
      return site ? ' data-site' : '';
    }
    if (!(field in fields)) {
      fail(`the template names no known field ${whole}`);
    }
    return fields[field];
  });
const page = pageOf(false);
const weight = gzipSync(page, { level: 9 }).length;
if (weight > Number(options.budget)) {
  fail(`the page weighs ${weight} bytes gzipped, above its budget of ${options.budget}`);
}
writeFileSync(options.output, page);
const digest = createHash('sha256').update(page).digest('hex');
writeFileSync(`${options.output}.sha256`, `${digest}  ${basename(options.output)}\n`);
if (options['site-page'] !== undefined) {
  writeFileSync(options['site-page'], pageOf(true));
}

// The Asyncified module, in its own namespace, is made here, so it is no input of its own.
writeDepfile(options.depfile, options.output, bundled.metafile, [programModule.name]);
