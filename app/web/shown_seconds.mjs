// The seconds whose characters the pages of this site have shown on this device, so that a new
// character is never one of them: its second is the first at or after the live clock that no page
// has shown, claimed in the same step, whichever tab takes it and however often the browser has
// started since. The tabs agree through IndexedDB, because the browser runs the readwrite
// transactions of one store one at a time across all its tabs, each reading what the last one
// wrote. A Web Lock around localStorage does less: Chromium and Firefox grant the lock to a tab
// whose copy of localStorage may not yet hold the last holder's write, and two tabs that claim at
// the same moment now and then take the same second. It takes the browser's IndexedDB (or null
// where the browser refuses it) and the window, for its timers; where the store fails, or doesn't
// answer within CLAIM_LIMIT_MS, the page keeps its own seconds, and its note says what it can't
// promise.

// What the store holds, named once for the page and for the tests that look into it.
export const DATABASE = 'quillmoor';
export const STORE = 'seconds';
export const KEY = 'shown';
// How many seconds the store keeps. A second before the live clock is never chosen again, so it
// is dropped; of the rest, the nearest are kept, and the farthest, a link's far ahead, go first.
export const SHOWN_LIMIT = 100;
// How long a claim may wait for the store: a new character waits for its claim, so a store that
// never answers would hold it back for good.
export const CLAIM_LIMIT_MS = 2000;
export const SHOWN_NOTE =
  'This browser keeps no record of the characters shown, so another tab or a later visit may show one again.';

const DECIMAL = /^(0|[1-9][0-9]*)$/;

// The seconds of what the store holds, which may be nothing yet, or not this release's: what
// isn't a second is left out.
const secondsIn = (stored) =>
  [stored]
    .flat()
    .filter((entry) => DECIMAL.test(entry))
    .map(BigInt);

// The seconds to keep: those stored and the second shown, at or after the live clock.
function keptWith(stored, second, live) {
  const kept = [...new Set([...secondsIn(stored), second])].filter((kept) => kept >= live);
  // Stryker disable next-line EqualityOperator: the set holds no second twice
  kept.sort((one, other) => (one < other ? -1 : 1));
  return kept.slice(0, SHOWN_LIMIT).map(String);
}

// The first second at or after the live clock that the store doesn't hold.
function firstUnused(stored, live) {
  const shown = new Set(secondsIn(stored));
  let second = live;
  while (shown.has(second)) {
    ++second;
  }
  return second;
}

// The database, created at its first open, or null where the browser refuses it.
function openDatabase(factory) {
  const opened = new Promise((resolve, reject) => {
    const request = factory.open(DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => {
      const database = request.result;
      // A newer release that changes the store waits for no page of this one, which goes on
      // alone from then on.
      database.onversionchange = () => database.close();
      resolve(database);
    };
    request.onerror = () => reject(request.error);
  });
  // Stryker disable next-line ArrowFunction: a claim fails on undefined as it does on null
  return opened.catch(() => null);
}

// Reads the stored seconds, chooses one and stores it with them, in one transaction.
function claimIn(database, live, choose) {
  return new Promise((resolve, reject) => {
    const transaction = database.transaction(STORE, 'readwrite');
    const store = transaction.objectStore(STORE);
    const read = store.get(KEY);
    let second;
    read.onsuccess = () => {
      second = choose(read.result);
      store.put(keptWith(read.result, second, live), KEY);
    };
    transaction.oncomplete = () => resolve(second);
    transaction.onabort = () => reject(transaction.error);
  });
}

export function openShownSeconds(factory, window) {
  let database = openDatabase(factory);
  // The claim, or its failure once the store has been silent for the limit.
  const bounded = (claiming) =>
    new Promise((resolve, reject) => {
      const timer = window.setTimeout(
        // Stryker disable next-line StringLiteral: the claim's failure is caught, and shows no words
        () => reject(new Error('the store does not answer')),
        CLAIM_LIMIT_MS,
      );
      // Stryker disable next-line ArrowFunction: a settled claim takes no later failure
      claiming.then(resolve, reject).finally(() => window.clearTimeout(timer));
    });
  // The seconds that this page has shown, for when the store fails.
  // Stryker disable next-line ArrayDeclaration: what isn't a second is left out
  let own = [];
  let note = '';

  const claim = async (live, choose) => {
    let second;
    try {
      second = await bounded(database.then((opened) => claimIn(opened, live, choose)));
    } catch {
      // Refused, full, silent, or closed for a newer release: the page goes on alone, since a
      // store that works again holds none of the seconds it has shown meanwhile.
      database = Promise.resolve(null);
      note = SHOWN_NOTE;
      second = choose(own);
    }
    own = keptWith(own, second, live);
    return second;
  };

  return {
    // A new character's second, the first at or after the live clock's that none has shown.
    claimNew: (live) => claim(live, (stored) => firstUnused(stored, live)),
    // A link's second, which no new character takes once it is shown.
    claimLinked: (second, live) => claim(live, () => second),
    // What the page can't promise, or ''.
    get note() {
      return note;
    },
  };
}
