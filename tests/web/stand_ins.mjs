// Stand-ins for what the page's modules take from a browser, for their tests under Node: the
// page's window, happy-dom's, whose document is the page's own template at an address; and, by
// hand, what happy-dom has none of: the print dialog, the share sheet, the visual viewport,
// storage that fails on purpose, and the browser's workers.
import { readFileSync } from 'node:fs';
import { Storage, Window } from 'happy-dom';

const TEMPLATE = new URL('../../app/web/page.html.in', import.meta.url);

// The page's markup, the site's copy where site is true; the template's other fields (its style,
// script, policy, icon and words for the search engines) are empty, and no test reads them.
function pageMarkup(site) {
  return readFileSync(TEMPLATE, 'utf8').replace(/@([A-Z_]+)@/g, (whole, field) =>
    field === 'SITE' && site ? ' data-site' : '',
  );
}

// The page's window at an address, for one test, which closes it at its end so that none of its
// timers outlives the test. Its screen is a mouse's, or a finger's where touch is true; share is
// the browser's share sheet, where it has one, and serviceWorker its workers. An error in a
// listener or a timer is thrown, as Node's own are, so that it fails the test.
export function pageWindow(test, url, { site = false, touch = false, share, serviceWorker } = {}) {
  const window = new Window({
    url,
    settings: { errorCapture: 'disabled', navigator: { maxTouchPoints: touch ? 5 : 0 } },
  });
  test.after(() => window.happyDOM.close());
  window.document.write(pageMarkup(site));
  // The print dialog, which shows nothing here: a test that looks for it mocks it. The Print
  // button's id would name the button otherwise, as a window names the elements with ids.
  window.print = () => {};
  for (const [name, value] of Object.entries({ share, serviceWorker })) {
    if (value !== undefined) {
      Object.defineProperty(window.navigator, name, { value, configurable: true });
    }
  }
  return window;
}

// The window of a browser that blocks the page's site data: its localStorage throws, as a
// browser's does where the person blocks cookies.
export function blockSiteData(window) {
  Object.defineProperty(window, 'localStorage', {
    get() {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    },
  });
}

// Storage that fails on purpose, as a browser's may: its reads refused, as in some private
// windows, or its first refusedWrites writes, as a full quota refuses them. held is happy-dom's
// storage behind it, which a test reads past the refusals.
export function failingStorage({ refuseReads = false, refusedWrites = 0 } = {}) {
  const held = new Storage();
  return {
    held,
    getItem(key) {
      if (refuseReads) {
        throw new DOMException('The operation is insecure.', 'SecurityError');
      }
      return held.getItem(key);
    },
    setItem(key, value) {
      if (refusedWrites-- > 0) {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      }
      held.setItem(key, value);
    },
    removeItem: (key) => held.removeItem(key),
  };
}

// The visual viewport of a phone's screen, the part of the page in sight, which its keyboard
// shortens; resize() moves it and tells its listeners, as the browser does.
export function standInViewport({ height, offsetTop = 0 }) {
  const viewport = Object.assign(new EventTarget(), { height, offsetTop });
  viewport.resize = (moved) => {
    Object.assign(viewport, moved);
    viewport.dispatchEvent(new Event('resize'));
  };
  return viewport;
}

// The browser's workers for the page, whose register() gives the registration, or fails, and the
// worker that controls the page.
export function standInContainer(registration, { controller = null } = {}) {
  return Object.assign(new EventTarget(), {
    controller,
    registered: [],
    started: false,
    startMessages() {
      this.started = true;
    },
    async register(...given) {
      this.registered.push(given);
      if (registration instanceof Error) {
        throw registration;
      }
      return registration;
    },
  });
}

// A registration with its active and waiting workers, whose update checks are counted.
export function standInRegistration({
  active = null,
  waiting = null,
  update = async () => {},
} = {}) {
  const registration = Object.assign(new EventTarget(), {
    active,
    waiting,
    installing: null,
    updates: 0,
    update() {
      ++registration.updates;
      return update();
    },
  });
  return registration;
}

// A worker of a registration, in a state, that keeps what the page posts to it.
export function standInWorker(state) {
  const found = Object.assign(new EventTarget(), { state, posted: [] });
  found.postMessage = (message) => found.posted.push(message);
  return found;
}

// Waits, a turn of the event loop at a time, for a condition, failing with what was waited for.
export async function until(condition, what) {
  for (let turns = 0; turns < 2000; ++turns) {
    if (condition()) {
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 1));
  }
  throw new Error(`still waiting for ${what}`);
}
