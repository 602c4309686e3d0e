// The page's maker: it refuses to run without every option it needs, and its depfile names the
// modules that the page's script bundles, through their imports too, so that an edit of any of
// them makes the page again.
// Usage: node make_page_test.mjs DEPFILE
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';

const maker = fileURLToPath(new URL('../../tools/make-page.mjs', import.meta.url));
const source = (path) => fileURLToPath(new URL(`../../${path}`, import.meta.url));
const depfile = process.argv[2];

// Every option, each checked before anything is read, so that no file need exist.
const options = {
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

function makePage(given) {
  const args = Object.entries(given).map(([name, value]) => `--${name}=${value}`);
  return spawnSync(process.execPath, [maker, ...args, 'page.mjs'], { encoding: 'utf8' });
}

describe('make-page.mjs', () => {
  test('a missing option fails, named', () => {
    for (const name of Object.keys(options)) {
      const { [name]: _, ...given } = options;
      const run = makePage(given);
      assert.equal(run.status, 1, name);
      assert.match(run.stderr, new RegExp(`--${name} is not given|no --${name} `), name);
    }
  });

  test('a budget that is no number of bytes fails', () => {
    for (const budget of ['16k', '0']) {
      const run = makePage({ ...options, budget });
      assert.equal(run.status, 1, budget);
      assert.match(run.stderr, /the budget is a number of bytes/, budget);
    }
  });

  test('the depfile names the page and every module it bundles, not the module it makes', () => {
    const [target, ...inputs] = readFileSync(depfile, 'utf8')
      .replace(/\\\n/g, ' ')
      .split(/:?\s+/)
      .filter(Boolean);
    assert.match(target, /quillmoor\.html$/);
    for (const module of ['page.mjs', 'console.mjs', 'wasi.mjs']) {
      assert.ok(inputs.includes(source(`app/web/${module}`)), module);
    }
    assert.ok(inputs.includes(source('app/shared/preview1.mjs')), "the hosts' shared module");
    assert.ok(!inputs.some((input) => input.endsWith('.wasm')), inputs.join(' '));
  });
});
