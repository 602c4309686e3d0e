// The page's maker, on a page made from small fixtures: its policy lets in the one script and
// style by their hashes and nothing beyond what the page needs, its script carries the Asyncified
// module's bytes whole, its icon is a data URL of the drawing, it keeps to its budget, and its
// depfile names every module that the script bundles; a failing tool, a bad fixture or a missing
// option fails it. The build's own depfile names the page's modules.
// Usage: node make_page_test.mjs WASM_OPT DEPFILE
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { runInNewContext } from 'node:vm';
import { gzipSync } from 'node:zlib';
import { iconUrlOf, literalOf, makePage, pageOptions } from '../../tools/make-page.mjs';

const [wasmOpt, depfile] = process.argv.slice(2);
const source = (path) => fileURLToPath(new URL(`../../${path}`, import.meta.url));

// The fixtures' folder holds the characters that a Makefile rule escapes.
const folder = mkdtempSync(join(tmpdir(), 'make page #1 $'));
after(() => rmSync(folder, { recursive: true, force: true }));
const at = (name) => join(folder, name);
// Words enough that zlib's best level packs the page tighter than its default level does.
function filler() {
  const WORDS = ['quill', 'moor', 'ink', 'page', 'the', 'a', 'of'];
  let seed = 7;
  return Array.from({ length: 3000 }, () => {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    return WORDS[(seed >> 16) % WORDS.length];
  }).join(' ');
}
const FIXTURES = {
  // A module whose functions wait in the WASI read, as the program's read path does.
  'named.wat': `(module
  (import "wasi_snapshot_preview1" "fd_read" (func $fd_read (param i32 i32 i32 i32) (result i32)))
  (memory (export "memory") 1)
  (func $waits (export "_start") (drop (call $reads)))
  (func $reads (result i32) (call $fd_read (i32.const 0) (i32.const 0) (i32.const 1) (i32.const 0))))
`,
  'page.mjs': `/*! A licence, for the sources' readers. */
import bytes from 'quillmoor:module';
import { closing, empty } from './closing.mjs';
globalThis.page = { bytes, closing, empty };
`,
  'closing.mjs': "export const closing = '</script><!-- </SCRIPT>';\nexport const empty = '';\n",
  'no-module.mjs': 'globalThis.page = {};\n',
  // Only quillmoor:module is the program's module.
  'misnamed.mjs': `import one from 'quillmoor:modules';
import two from 'my-quillmoor:module';
globalThis.page = { one, two };
`,
  'page.css':
    '/*! A licence. */\nbody {\n  color: #123456;\n}\np::after {\n  content: "</style>";\n}\n',
  'page.html.in':
    '<html@SITE@><head>' +
    '<meta http-equiv="Content-Security-Policy" content="@CONTENT_SECURITY_POLICY@">' +
    '<meta name="description" content="@DESCRIPTION@">' +
    '<meta name="theme-color" content="@THEME_LIGHT@">' +
    '<meta name="theme-color" content="@THEME_DARK@">' +
    '<link rel="icon" href="@ICON@"><style>@STYLE@</style></head>' +
    `<body><p>${filler()}</p><script>@SCRIPT@</script></body></html>\n`,
  'unknown.html.in': '<html>@SCRIPT@ @UNKNOWN@</html>\n',
  'manifest.json': JSON.stringify({
    theme_color: '#2e3a59',
    color_scheme_dark: { theme_color: '#1d2438' },
  }),
  'icon.svg': '<svg viewBox="0 0 8 8"><path d="M1 1h6"/></svg>\n',
  'quoted.svg': "<svg viewBox='0 0 8 8'/>\n",
};
for (const [name, text] of Object.entries(FIXTURES)) {
  writeFileSync(at(name), text);
}

const OPTIONS = {
  'wasm-opt': wasmOpt,
  module: at('named.wat'),
  waiting: ['waits', 'reads'],
  template: at('page.html.in'),
  style: at('page.css'),
  description: 'Tom & Jerry <3 "quoted">',
  manifest: at('manifest.json'),
  icon: at('icon.svg'),
  asyncified: at('page.wasm'),
  budget: 16384,
  output: at('page.html'),
  depfile: at('page.d'),
  'site-page': at('index.html'),
  entry: at('page.mjs'),
};
await makePage(OPTIONS);
const page = readFileSync(at('page.html'), 'utf8');
const asyncified = readFileSync(at('page.wasm'));
const [, script] = /<script>([^]*)<\/script><\/body>/.exec(page);
const [, style] = /<style>([^]*)<\/style><\/head>/.exec(page);
const contentOf = (named) => [...page.matchAll(new RegExp(`${named} content="([^"]*)"`, 'g'))];

// The target and the inputs of a Makefile rule, as make reads them: a backslash joins the next
// line and escapes a blank or a "#", and "$$" is a "$".
function ruleOf(text) {
  const [target, ...inputs] = text
    .replace(/\\\n/g, ' ')
    .match(/(?:\\.|\S)+/g)
    .map((word) => word.replace(/\\(.)/g, '$1').replaceAll('$$', '$'));
  return { target: target.replace(/:$/, ''), inputs };
}

describe('make-page.mjs', () => {
  test("the policy lets in the page's one script and style by their hashes, and nothing else", () => {
    const hash = (content) => `'sha256-${createHash('sha256').update(content).digest('base64')}'`;
    const [[, policy]] = contentOf('http-equiv="Content-Security-Policy"');
    assert.deepEqual(policy.split('; '), [
      "default-src 'none'",
      `script-src ${hash(script)} 'wasm-unsafe-eval'`,
      `style-src ${hash(style)}`,
      "img-src 'self' data:",
      "manifest-src 'self'",
      "worker-src 'self'",
      "base-uri 'none'",
      "form-action 'none'",
    ]);
  });

  test("the script runs the entry with the Asyncified module's bytes, minified as the style is", () => {
    const context = {};
    runInNewContext(script, context);
    assert.equal(context.page.bytes, asyncified.toString('latin1'));
    assert.deepEqual(
      [context.page.closing, context.page.empty],
      ['</script><!-- </SCRIPT>', ''],
      'no string ends the script',
    );
    const module = new WebAssembly.Module(asyncified);
    const exports = WebAssembly.Module.exports(module).map((each) => each.name);
    assert.ok(exports.includes('asyncify_start_unwind'), exports.join(' '));
    assert.deepEqual(WebAssembly.Module.customSections(module, 'name'), [], 'names stripped');
    assert.doesNotMatch(script, /\n|licence/);
    assert.equal(style, 'body{color:#123456}p:after{content:"<\\/style>"}');
  });

  test("the fields are the description, the manifest's theme colours and the icon, escaped", () => {
    assert.deepEqual(
      [...contentOf('name="description"'), ...contentOf('name="theme-color"')].map(
        (match) => match[1],
      ),
      ['Tom &amp; Jerry &lt;3 &quot;quoted&quot;&gt;', '#2e3a59', '#1d2438'],
    );
    assert.ok(page.includes(`<link rel="icon" href="${iconUrlOf(FIXTURES['icon.svg'])}">`));
    assert.match(page, /^<html><head>/);
    assert.equal(
      readFileSync(at('index.html'), 'utf8'),
      page.replace('<html>', '<html data-site>'),
    );
  });

  test('the .sha256 checks the page, as sha256sum reads it', () => {
    const check = spawnSync('sha256sum', ['--check', '--strict', 'page.html.sha256'], {
      cwd: folder,
      encoding: 'utf8',
    });
    assert.equal(check.status, 0, check.stdout + check.stderr);
  });

  test('the depfile names the page and every module it bundles, not the module it makes', () => {
    const { target, inputs } = ruleOf(readFileSync(at('page.d'), 'utf8'));
    assert.equal(target, at('page.html'));
    assert.deepEqual(inputs.sort(), [at('closing.mjs'), at('page.mjs')]);
  });

  test("the build's depfile names the page's modules", () => {
    const { target, inputs } = ruleOf(readFileSync(depfile, 'utf8'));
    assert.match(target, /quillmoor\.html$/);
    // The build's tree, which may not be the one that this test runs from.
    for (const module of ['app/web/page.mjs', 'app/web/console.mjs', 'app/shared/preview1.mjs']) {
      assert.ok(
        inputs.some((input) => input.endsWith(`/${module}`)),
        module,
      );
    }
  });

  test('the page weighs at most its budget, gzipped at the best level', async () => {
    const weight = gzipSync(page, { level: 9 }).length;
    assert.ok(weight < gzipSync(page).length, 'a page that the levels pack apart');
    const alone = { ...OPTIONS, 'site-page': undefined };
    await makePage({ ...alone, budget: weight, output: at('within.html') });
    assert.equal(readFileSync(at('within.html'), 'utf8'), page);
    await assert.rejects(makePage({ ...alone, budget: weight - 1, output: at('above.html') }), {
      message: `the page weighs ${weight} bytes gzipped, above its budget of ${weight - 1}`,
    });
    assert.ok(!existsSync(at('above.html')));
  });

  test("a failing wasm-opt, the module's place other than once or a bad input fails", async () => {
    for (const [change, message] of [
      [
        { 'wasm-opt': at('no-wasm-opt') },
        /^wasm-opt could not be run from .*no-wasm-opt: .*ENOENT/,
      ],
      [{ 'wasm-opt': '/bin/false' }, /^wasm-opt failed:\n$/],
      [{ waiting: ['waits', 'nowhere'] }, /^wasm-opt failed:\n.*nowhere/],
      [{ entry: at('misnamed.mjs') }, /^Build failed with 2 errors/],
      [{ module: at('missing.wat') }, /^wasm-opt failed:\n.*missing\.wat/],
      [{ entry: at('no-module.mjs') }, /^the bundle holds the module's place 0 times, not once$/],
      [{ entry: at('missing.mjs') }, /Could not resolve/],
      [{ template: at('unknown.html.in') }, /^the template names no known field @UNKNOWN@$/],
      [{ icon: at('quoted.svg') }, /^the icon's drawing holds a single quote/],
    ]) {
      const failing = makePage({ ...OPTIONS, ...change, output: at('failed.html') });
      await assert.rejects(failing, { message }, JSON.stringify(change));
    }
    assert.ok(!existsSync(at('failed.html')));
  });

  test("the icon's URL keeps the drawing, encoding only what a URL or an attribute can't hold", () => {
    for (const [drawing, url] of [
      [
        '<?xml version="1.0"?>\n<!-- one -->\n<svg viewBox="0 0 8 8">\n  <!-- two\n  lines -->' +
          '\n  <path d="M1  1h6"/>\n  <g> <path d="m0 0"/> </g>\n</svg>\n',
        "%3Csvg%20viewBox='0%200%208%208'%3E%3Cpath%20d='M1%201h6'/%3E" +
          "%3Cg%3E%3Cpath%20d='m0%200'/%3E%3C/g%3E%3C/svg%3E",
      ],
      ['<a>AZaz09!$()*+,-./:;=?@_~</a>', '%3Ca%3EAZaz09!$()*+,-./:;=?@_~%3C/a%3E'],
      ['<a>#%&[]{}|^`\\é\t</a>', '%3Ca%3E%23%25%26%5B%5D%7B%7D%7C%5E%60%5C%C3%A9%20%3C/a%3E'],
    ]) {
      assert.equal(iconUrlOf(drawing), `data:image/svg+xml,${url}`);
    }
  });

  test("the module's literal gives every byte back, with no character that HTML would change", () => {
    const bytes = Uint8Array.from({ length: 256 }, (_, byte) => byte);
    const literal = literalOf(bytes);
    assert.equal(runInNewContext(literal), String.fromCharCode(...bytes));
    assert.doesNotMatch(literal, /[\0\r\n<]/);
  });

  test('a missing option, a budget that is no number of bytes, or entries other than one fail', () => {
    const GIVEN = {
      'wasm-opt': 'wasm-opt',
      module: 'named.wasm',
      waiting: 'fgetc',
      template: 'page.html.in',
      style: 'page.css',
      description: 'text',
      manifest: 'quillmoor.webmanifest',
      icon: 'quillmoor.svg',
      asyncified: 'out.wasm',
      budget: '16384',
      output: 'page.html',
      depfile: 'page.d',
    };
    const argsOf = (options, entries = ['page.mjs']) => [
      ...Object.entries(options).map(([name, value]) => `--${name}=${value}`),
      ...entries,
    ];
    assert.deepEqual(pageOptions(argsOf({ ...GIVEN, 'site-page': 'index.html' })), {
      ...GIVEN,
      'site-page': 'index.html',
      waiting: ['fgetc'],
      budget: 16384,
      entry: 'page.mjs',
    });
    assert.deepEqual(pageOptions([...argsOf(GIVEN), '--waiting=read']).waiting, ['fgetc', 'read']);
    for (const name of Object.keys(GIVEN)) {
      const { [name]: _, ...missing } = GIVEN;
      assert.throws(() => pageOptions(argsOf(missing)), {
        message: name === 'waiting' ? /^no --waiting function is given/ : `--${name} is not given`,
      });
    }
    for (const budget of ['16k', '0', '016384', '']) {
      assert.throws(() => pageOptions(argsOf({ ...GIVEN, budget })), {
        message: `the budget is a number of bytes, not ${budget}`,
      });
    }
    for (const entries of [[], ['page.mjs', 'other.mjs']]) {
      assert.throws(() => pageOptions(argsOf(GIVEN, entries)), {
        message: `one entry module is needed, not ${entries.length}`,
      });
    }
  });

  test('the command fails with its name and the reason, and an import runs no command', () => {
    const maker = source('tools/make-page.mjs');
    const run = spawnSync(process.execPath, [maker, 'page.mjs'], { encoding: 'utf8' });
    assert.deepEqual([run.status, run.stderr], [1, 'make-page: --wasm-opt is not given\n']);
    const imported = spawnSync(
      process.execPath,
      ['--input-type=module', '--eval', `import ${JSON.stringify(maker)};`],
      { encoding: 'utf8' },
    );
    assert.deepEqual([imported.status, imported.stderr], [0, '']);
  });
});
