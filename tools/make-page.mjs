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
import { gzipSync } from 'node:zlib';
import { bundle, minifiedStyle } from './bundle.mjs';
import { budgetOf, readOptions, runAsCommand } from './command.mjs';
import { writeDepfile } from './depfile.mjs';

const REQUIRED = [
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

// The page's options from its command line, each checked before any file is read.
export function pageOptions(args) {
  const { options, positionals } = readOptions(args, {
    required: REQUIRED,
    optional: ['site-page'],
    repeated: ['waiting'],
    positionals: true,
  });
  if (options.waiting === undefined) {
    throw new Error('no --waiting function is given: the read would trap at its first wait');
  }
  if (positionals.length !== 1) {
    throw new Error(`one entry module is needed, not ${positionals.length}`);
  }
  return { ...options, budget: budgetOf(options.budget), entry: positionals[0] };
}

function asyncify(wasmOpt, module, waiting, output) {
  const transform = spawnSync(
    wasmOpt,
    [
      module,
      '--asyncify',
      '--pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read',
      // wasm-opt splits the list at the commas outside brackets, so the C++ signatures stay whole.
      `--pass-arg=asyncify-onlylist@${waiting.join(',')}`,
      '-Oz',
      '--strip-debug',
      '--strip-producers',
      '-o',
      output,
    ],
    { encoding: 'utf8' },
  );
  if (transform.error !== undefined) {
    throw new Error(`wasm-opt could not be run from ${wasmOpt}: ${transform.error.message}`);
  }
  if (transform.status !== 0 || transform.stderr !== '') {
    throw new Error(`wasm-opt failed:\n${transform.stderr}`);
  }
}

// A string literal of the bytes that stays whole in an HTML script element: the HTML parser
// turns a NUL into U+FFFD and a CR into a LF, and a "<" could start "</script" or "<!--".
const ESCAPES = { '\\': '\\\\', '"': '\\"', '\n': '\\n', '\r': '\\r', '\0': '\\x00', '<': '\\x3c' };
export const literalOf = (bytes) =>
  `"${Array.from(bytes, (byte) => String.fromCharCode(byte))
    .map((character) => ESCAPES[character] ?? character)
    .join('')}"`;

// The program's module, for the page's import of quillmoor:module: a placeholder in the bundle,
// which the module's bytes then replace, each byte the character of its code. gzip packs that
// text about 2 KB tighter than base64, and esbuild would escape the bytes its own way.
const MODULE_PLACEHOLDER = 'quillmoor-module-bytes';
const MODULE_NAMESPACE = 'program-module';
const programModule = {
  name: MODULE_NAMESPACE,
  setup(build) {
    build.onResolve({ filter: /^quillmoor:module$/ }, () => ({
      path: 'module',
      namespace: MODULE_NAMESPACE,
    }));
    // Stryker disable next-line Regex: the namespace's one path, "module", matches either way
    build.onLoad({ filter: /.*/, namespace: MODULE_NAMESPACE }, () => ({
      contents: `export default ${JSON.stringify(MODULE_PLACEHOLDER)};`,
      loader: 'js',
    }));
  },
};

async function scriptOf(entry, moduleBytes) {
  const { script, metafile } = await bundle(entry, programModule);
  const placeholders = script.trimEnd().split(JSON.stringify(MODULE_PLACEHOLDER));
  if (placeholders.length !== 2) {
    throw new Error(
      `the bundle holds the module's place ${placeholders.length - 1} times, not once`,
    );
  }
  return { script: placeholders.join(literalOf(moduleBytes)), metafile };
}

const hash = (content) => `'sha256-${createHash('sha256').update(content).digest('base64')}'`;
export const policyOf = (script, style) =>
  [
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
export function iconUrlOf(drawing) {
  if (drawing.includes("'")) {
    throw new Error(
      "the icon's drawing holds a single quote, which its data URL keeps for double quotes",
    );
  }
  const markup = drawing
    .replace(/<\?xml[^>]*\?>|<!--[^]*?-->/g, '')
    .replace(/\s+/g, ' ')
    .replace(/> </g, '><')
    .trim()
    .replaceAll('"', "'");
  return `data:image/svg+xml,${markup.replace(/[^A-Za-z0-9!$'()*+,\-./:;=?@_~]/g, encodeURIComponent)}`;
}

export async function makePage(options) {
  asyncify(options['wasm-opt'], options.module, options.waiting, options.asyncified);
  const text = (path) => readFileSync(path, 'utf8');
  const { script, metafile } = await scriptOf(options.entry, readFileSync(options.asyncified));
  // Neither ends its element early: esbuild writes "<\/script" and "<\/style" in their strings, and
  // the module's literal escapes every "<".
  const style = await minifiedStyle(text(options.style));
  const manifest = JSON.parse(text(options.manifest));
  const fields = {
    CONTENT_SECURITY_POLICY: policyOf(script, style),
    DESCRIPTION: escaped(options.description),
    ICON: iconUrlOf(text(options.icon)),
    THEME_LIGHT: escaped(manifest.theme_color),
    THEME_DARK: escaped(manifest.color_scheme_dark.theme_color),
    STYLE: style,
    SCRIPT: script,
  };
  const template = text(options.template);
  const pageOf = (site) =>
    template.replace(/@([A-Z_]+)@/g, (whole, field) => {
      if (field === 'SITE') {
        return site ? ' data-site' : '';
      }
      if (!(field in fields)) {
        throw new Error(`the template names no known field ${whole}`);
      }
      return fields[field];
    });
  const page = pageOf(false);
  const weight = gzipSync(page, { level: 9 }).length;
  if (weight > options.budget) {
    throw new Error(
      `the page weighs ${weight} bytes gzipped, above its budget of ${options.budget}`,
    );
  }
  writeFileSync(options.output, page);
  const digest = createHash('sha256').update(page).digest('hex');
  writeFileSync(`${options.output}.sha256`, `${digest}  ${basename(options.output)}\n`);
  if (options['site-page'] !== undefined) {
    writeFileSync(options['site-page'], pageOf(true));
  }
  // The Asyncified module, in its own namespace, is made here, so it is no input of its own.
  writeDepfile(options.depfile, options.output, metafile, MODULE_NAMESPACE);
}

runAsCommand(import.meta, 'make-page', (args) => makePage(pageOptions(args)));
