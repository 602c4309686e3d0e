// The engines' registry without a browser: every entry has what the tests and the benchmark use,
// declares only capabilities that are known and that its driver gives, and names a Debian package
// that the web stage installs; a started engine takes its entry's name and keeps the methods of
// its capabilities alone; poll gives up at its limit.
// Usage: node engines_test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, mock, test } from 'node:test';
import {
  CAPABILITIES,
  capabilitiesOf,
  DRIVERS,
  ENGINES,
  METHODS,
  POLL_LIMIT_MS,
  poll,
  startEngine,
} from './engines.mjs';

const webStage = readFileSync(new URL('../../.ci/stages/72-web.sh', import.meta.url), 'utf8');
// The Debian packages of needs[web]: each word, less its ":command" and less the variables.
const webNeeds = /^needs\[web\]="([^"]*)"/m
  .exec(webStage)[1]
  .split(/\s+/)
  .filter((word) => word !== '' && !word.startsWith('$'))
  .map((word) => word.split(':')[0]);

describe('each entry of the registry', () => {
  for (const [name, entry] of Object.entries(ENGINES)) {
    test(name, () => {
      assert.match(name, /^[a-z][a-z0-9-]*$/, 'a name that a test and a file can take');
      assert.ok(
        webNeeds.includes(entry.debianPackage),
        `${entry.debianPackage} is not in needs[web]: ${webNeeds.join(' ')}`,
      );
      assert.ok(Object.hasOwn(DRIVERS, entry.driver), `no driver ${entry.driver}`);
      assert.equal(typeof entry.jspi, 'boolean');
      assert.equal(typeof entry.programs, 'function');
      assert.equal(typeof entry.start, 'function');
      assert.ok(Array.isArray(entry.can));
      assert.equal(new Set(entry.can).size, entry.can.length, 'a capability declared twice');
      for (const capability of entry.can) {
        assert.ok(Object.hasOwn(CAPABILITIES, capability), `no capability ${capability}`);
        assert.ok(
          DRIVERS[entry.driver].includes(capability),
          `the ${entry.driver} driver can't give ${capability}`,
        );
      }
    });
  }
});

test('every capability of a driver is known', () => {
  for (const offered of Object.values(DRIVERS)) {
    assert.deepEqual(
      offered.filter((capability) => !Object.hasOwn(CAPABILITIES, capability)),
      [],
    );
  }
});

test('can answers for every capability, and throws for a misspelt one', () => {
  const can = capabilitiesOf({ can: ['print'] });
  assert.equal(can.print, true);
  assert.equal(can.prepare, false);
  assert.throws(() => can.printing, /no capability printing/);
});

// A driver that gives every method of every engine and of every capability.
function fakeDriver(closed = []) {
  const methods = [...METHODS, ...Object.values(CAPABILITIES).flat()];
  const started = Object.fromEntries(methods.map((method) => [method, async () => method]));
  started.version = 'Fake 1';
  started.close = async () => closed.push(true);
  return started;
}

describe('startEngine', () => {
  const add = (name, entry) => {
    ENGINES[name] = {
      debianPackage: 'fake',
      driver: 'puppeteer',
      jspi: false,
      programs: () => ['fake'],
      ...entry,
    };
    return () => delete ENGINES[name];
  };

  test("takes the entry's name, and keeps the methods of its capabilities alone", async () => {
    const removeOne = add('fake-one', { can: ['print'], start: async () => fakeDriver() });
    const removeTwo = add('fake-two', { can: [], start: async () => fakeDriver() });
    try {
      const { engine: one } = await startEngine('fake-one');
      const { engine: two } = await startEngine('fake-two');
      assert.deepEqual([one.name, two.name], ['fake-one', 'fake-two']);
      assert.equal(one.version, 'Fake 1');
      assert.equal(typeof one.showPrinted, 'function');
      assert.equal(one.can.print, true);
      assert.equal(two.showPrinted, undefined);
      assert.equal(two.devTools, undefined);
      assert.equal(two.can.print, false);
      for (const method of METHODS) {
        assert.equal(typeof two[method], 'function', method);
      }
    } finally {
      removeOne();
      removeTwo();
    }
  });

  test('refuses a driver that lacks a method of a declared capability, and closes it', async () => {
    const closed = [];
    const remove = add('fake-lacking', {
      can: ['devTools'],
      start: async () => ({ ...fakeDriver(closed), puppeteerPage: undefined }),
    });
    try {
      await assert.rejects(
        startEngine('fake-lacking'),
        /fake-lacking's driver has no puppeteerPage/,
      );
      assert.equal(closed.length, 1);
    } finally {
      remove();
    }
  });

  test('says what is missing where the programs are', async () => {
    const remove = add('fake-missing', { can: [], programs: () => undefined, start: fakeDriver });
    try {
      assert.match((await startEngine('fake-missing')).missing, /Debian's fake/);
      await assert.rejects(startEngine('no-such-engine'), /no engine no-such-engine/);
    } finally {
      remove();
    }
  });
});

describe('poll', () => {
  test('gives the first value that meets the condition', async () => {
    let reads = 0;
    assert.equal(
      await poll(
        async () => ++reads,
        (value) => value === 3,
      ),
      3,
    );
    assert.equal(reads, 3);
  });

  test('gives the last value read once its limit has passed', async (context) => {
    context.mock.timers.enable({ apis: ['setTimeout', 'Date'] });
    let reads = 0;
    const waited = poll(
      async () => ++reads,
      () => false,
    );
    let settled = false;
    waited.then(() => (settled = true));
    for (let ticks = 0; !settled && ticks < 10 * POLL_LIMIT_MS; ++ticks) {
      await new Promise((resolve) => setImmediate(resolve));
      context.mock.timers.tick(10);
    }
    assert.ok(settled, 'poll never gave up');
    assert.equal(await waited, reads);
    assert.ok(Date.now() >= POLL_LIMIT_MS && Date.now() < POLL_LIMIT_MS + 200, `${Date.now()}`);
  });

  test("ends with a read's error", async () => {
    await assert.rejects(
      poll(async () => {
        throw new Error('the driver went away');
      }),
      /the driver went away/,
    );
  });
});
