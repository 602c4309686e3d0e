// The seconds shown on a device under Node, on fake-indexeddb's IndexedDB, which runs readwrite
// transactions one at a time as the browsers do: pages that claim at once, in turn, after a
// restart and from links each get a second that none has shown; the store keeps only the seconds
// that a new character could still take; and a store that is refused, fails once, holds what
// this release can't read or closes for a newer release leaves the page going on alone, with its
// note.
// Usage: node shown_seconds_test.mjs
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { IDBFactory } from 'fake-indexeddb';
import {
  CLAIM_LIMIT_MS,
  SHOWN_LIMIT,
  SHOWN_NOTE,
  openShownSeconds,
} from '../../app/web/shown_seconds.mjs';

// The store's names, which every release reads.
const DATABASE = 'quillmoor';
const STORE = 'seconds';
const KEY = 'shown';

// 2026-12-21 12:00:00.
const LIVE = 1797854400n;

// The seconds from one on, as many as given.
const from = (first, count) => Array.from({ length: count }, (unused, at) => first + BigInt(at));

// Each request's events, as a promise.
const settled = (request) =>
  new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });

// What the store holds, read from outside the pages as another tab would; or, with value, what
// it is made to hold.
async function storeOf(databases, ...value) {
  const open = databases.open(DATABASE);
  open.onupgradeneeded = () => open.result.createObjectStore(STORE);
  const database = await settled(open);
  try {
    const store = database.transaction(STORE, 'readwrite').objectStore(STORE);
    return await settled(value.length === 0 ? store.get(KEY) : store.put(value[0], KEY));
  } finally {
    database.close();
  }
}

// Databases whose first `refusals` transactions fail: refused at once, or aborted once their
// write is asked for, as a full disk aborts it.
function failingTransactions(databases, refusals, { aborted = false } = {}) {
  return {
    open(...given) {
      const request = databases.open(...given);
      request.addEventListener('success', () => {
        const database = request.result;
        const transaction = database.transaction.bind(database);
        database.transaction = (...args) => {
          if (refusals-- <= 0) {
            return transaction(...args);
          }
          if (!aborted) {
            throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
          }
          const failing = transaction(...args);
          const store = failing.objectStore(STORE);
          const put = store.put.bind(store);
          store.put = (...written) => {
            const request = put(...written);
            failing.abort();
            return request;
          };
          return failing;
        };
      });
      return request;
    },
  };
}

const sorted = (seconds) => [...seconds].sort((one, other) => (one < other ? -1 : 1));

describe('pages that share a store', () => {
  test('two claiming at once, many times over, take a second each', async () => {
    const databases = new IDBFactory();
    const tabs = [openShownSeconds(databases, globalThis), openShownSeconds(databases, globalThis)];
    const claims = [];
    for (let round = 0; round < 20; ++round) {
      claims.push(...tabs.map((tab) => tab.claimNew(LIVE)));
    }
    assert.deepEqual(sorted(await Promise.all(claims)), from(LIVE, 40));
    assert.deepEqual(
      tabs.map((tab) => tab.note),
      ['', ''],
    );
  });

  test('in turn, as the clock goes on, each the first second that none has taken', async () => {
    const databases = new IDBFactory();
    const [one, two] = [
      openShownSeconds(databases, globalThis),
      openShownSeconds(databases, globalThis),
    ];
    const claimed = [];
    for (const [tab, live] of [
      [one, LIVE],
      [two, LIVE],
      [one, LIVE],
      [two, LIVE + 1n],
      [one, LIVE + 5n],
      [two, LIVE + 5n],
    ]) {
      claimed.push(await tab.claimNew(live));
    }
    assert.deepEqual(claimed, [...from(LIVE, 4), LIVE + 5n, LIVE + 6n]);
  });

  test('a page opened after a burst, the browser started again, goes on past it', async () => {
    const databases = new IDBFactory();
    const burst = openShownSeconds(databases, globalThis);
    for (const second of from(LIVE, 6)) {
      assert.equal(await burst.claimNew(LIVE), second);
    }
    const again = openShownSeconds(databases, globalThis);
    assert.deepEqual(
      [await again.claimNew(LIVE + 2n), await again.claimNew(LIVE + 2n)],
      [LIVE + 6n, LIVE + 7n],
    );
  });

  test("a link's second ahead of the clock is shown; one behind it, or an old one, is not kept", async () => {
    const databases = new IDBFactory();
    const page = openShownSeconds(databases, globalThis);
    // A replay shows its second however often it was shown.
    for (const second of [LIVE + 1n, LIVE + 1n, LIVE - 1n, LIVE + 3n]) {
      assert.equal(await page.claimLinked(second, LIVE), second);
    }
    const other = openShownSeconds(databases, globalThis);
    const claimed = [];
    for (let claim = 0; claim < 3; ++claim) {
      claimed.push(await other.claimNew(LIVE));
    }
    assert.deepEqual(claimed, [LIVE, LIVE + 2n, LIVE + 4n]);
    assert.deepEqual(await storeOf(databases), from(LIVE, 5).map(String));
    // Seconds behind the clock are dropped at the next claim.
    assert.equal(await page.claimNew(LIVE + 3n), LIVE + 5n);
    assert.deepEqual(await storeOf(databases), from(LIVE + 3n, 3).map(String));
  });

  test(`the store keeps the ${SHOWN_LIMIT} seconds nearest the clock`, async () => {
    assert.equal(SHOWN_LIMIT, 100);
    const databases = new IDBFactory();
    const page = openShownSeconds(databases, globalThis);
    // Links far ahead, the last of which falls off, and the seconds of a burst before them.
    for (const second of from(LIVE + 1000n, SHOWN_LIMIT - 9)) {
      await page.claimLinked(second, LIVE);
    }
    for (let claim = 0; claim < 10; ++claim) {
      await page.claimNew(LIVE);
    }
    const kept = [...from(LIVE, 10), ...from(LIVE + 1000n, SHOWN_LIMIT - 10)].map(String);
    assert.deepEqual(await storeOf(databases), kept);
  });

  test("what this release can't read is left out, and written over", async () => {
    for (const [held, claimed] of [
      ['not a list', [LIVE, LIVE + 1n]],
      [{ seconds: [String(LIVE)] }, [LIVE, LIVE + 1n]],
      [
        [String(LIVE), `0${LIVE + 1n}`, `${LIVE + 1n}.0`, -1, null, {}],
        [LIVE + 1n, LIVE + 2n],
      ],
    ]) {
      const databases = new IDBFactory();
      await storeOf(databases, held);
      const page = openShownSeconds(databases, globalThis);
      const what = JSON.stringify(held);
      assert.deepEqual([await page.claimNew(LIVE), await page.claimNew(LIVE)], claimed, what);
      assert.deepEqual(await storeOf(databases), [...new Set([LIVE, ...claimed])].map(String));
      assert.equal(page.note, '', what);
    }
  });
});

describe('a page whose store fails', () => {
  test('refused, it goes on alone, each second once, and its note says so', async () => {
    const newer = new IDBFactory();
    (await settled(newer.open(DATABASE, 2))).close();
    const refusing = {
      open() {
        throw new DOMException('The operation is insecure.', 'SecurityError');
      },
    };
    for (const [what, databases] of [
      ['no IndexedDB', null],
      ['an open that throws', refusing],
      ["a newer release's store", newer],
      ['a refused transaction', failingTransactions(new IDBFactory(), Infinity)],
      ['an aborted one', failingTransactions(new IDBFactory(), Infinity, { aborted: true })],
    ]) {
      const page = openShownSeconds(databases, globalThis);
      assert.equal(page.note, '', `${what}: no note before the first claim`);
      const claimed = [
        await page.claimLinked(LIVE + 1n, LIVE),
        await page.claimNew(LIVE),
        await page.claimNew(LIVE),
        await page.claimNew(LIVE + 1n),
      ];
      assert.deepEqual(claimed, [LIVE + 1n, LIVE, LIVE + 2n, LIVE + 3n], what);
      assert.equal(page.note, SHOWN_NOTE, what);
    }
  });

  test(`a store that doesn't answer: alone after ${CLAIM_LIMIT_MS} ms, and its note says so`, async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout'] });
    // An open whose request never succeeds nor fails, as a store held by a stuck disk's.
    const page = openShownSeconds({ open: () => ({}) }, globalThis);
    let claimed;
    page.claimNew(LIVE).then((second) => {
      claimed = second;
    });
    t.mock.timers.tick(CLAIM_LIMIT_MS - 1);
    await new Promise(setImmediate);
    assert.equal(claimed, undefined, 'still waiting for the store');
    t.mock.timers.tick(1);
    await new Promise(setImmediate);
    assert.equal(claimed, LIVE);
    assert.equal(page.note, SHOWN_NOTE);
    assert.equal(CLAIM_LIMIT_MS, 2000);
  });

  test('a store that fails is left at once, not at the limit', async (t) => {
    const newer = new IDBFactory();
    (await settled(newer.open(DATABASE, 2))).close();
    // The limit's timer never runs here, so only the store's own failure can end a claim.
    t.mock.timers.enable({ apis: ['setTimeout'] });
    for (const [what, databases] of [
      ["an open that fails, on a newer release's store", newer],
      [
        'an aborted transaction',
        failingTransactions(new IDBFactory(), Infinity, { aborted: true }),
      ],
    ]) {
      const page = openShownSeconds(databases, globalThis);
      let claimed;
      page.claimNew(LIVE).then((second) => {
        claimed = second;
      });
      for (let turn = 0; turn < 1000 && claimed === undefined; ++turn) {
        await new Promise(setImmediate);
      }
      assert.equal(claimed, LIVE, what);
    }
  });

  test('refused once, it stays alone, since the store lacks what it showed meanwhile', async () => {
    const databases = new IDBFactory();
    const page = openShownSeconds(failingTransactions(databases, 1), globalThis);
    assert.deepEqual([await page.claimNew(LIVE), await page.claimNew(LIVE)], [LIVE, LIVE + 1n]);
    assert.equal(await storeOf(databases), undefined);
  });

  test('closed for a newer release, it lets that one open and never repeats its own', async () => {
    const databases = new IDBFactory();
    const page = openShownSeconds(databases, globalThis);
    assert.equal(await page.claimNew(LIVE), LIVE);
    const upgrade = databases.open(DATABASE, 2);
    const opened = await new Promise((resolve) => {
      upgrade.onsuccess = () => resolve(upgrade.result.close() ?? 'opened');
      upgrade.onblocked = () => resolve('blocked by the page');
    });
    assert.equal(opened, 'opened');
    assert.deepEqual(
      [await page.claimNew(LIVE), await page.claimNew(LIVE + 2n)],
      [LIVE + 1n, LIVE + 2n],
    );
    assert.equal(page.note, SHOWN_NOTE);
  });
});
