// The page as an app on a static host. The site's copy of the page, index.html, is marked
// data-site; served over HTTP or HTTPS it links the site's PNG icon, manifest and touch icon and
// registers the worker that caches the site for use offline. The page alone, and any page opened
// from a file, asks for nothing beyond itself: Chromium fetches a linked manifest with CORS, which
// a file:// page can't use, and logs the refusal as an error. It takes the browser's window, whose
// document, address, storage and workers it uses, so that Node's tests run it on stand-ins.
import { NOT_CACHED, START_NEW_RELEASE } from './release_cache.mjs';
import { MANIFEST, PAGE, TAB_ICON, TOUCH_ICON, WORKER } from './site_files.mjs';

// What the site's note says where the app can't be kept for use offline, before the reason.
const NOT_KEPT = "Quillmoor can't be kept on this device for use offline";
const TRIES_AGAIN = 'It will try again the next time you open it online.';
export const SITE_WORDS = {
  // The worker's reasons, the first of them and how many more, which the console names.
  notCached: (reasons) =>
    `${NOT_KEPT}: ${reasons[0]}${reasons.length > 1 ? `, and ${reasons.length - 1} more` : ''}. ${TRIES_AGAIN}`,
  // A browser refuses a worker of any type but JavaScript's with a SecurityError.
  workerType: `${NOT_KEPT}: its host serves ${WORKER.file} as another type than JavaScript. The host must serve it as text/javascript.`,
  workerRefused: (failure) =>
    `${NOT_KEPT}: the browser refused its worker, ${WORKER.file} (${failure.message}). ${TRIES_AGAIN}`,
  outsideFolder: `${NOT_KEPT}: its host sends the address of its folder, with the slash at its end, somewhere else. Turn off the host's "clean URLs" or "trailing slash" setting for the folder.`,
};

// The tab's session storage, or nothing where the browser blocks it: get and set give undefined
// where they fail, and set true where it keeps the value.
function tabStorage(window) {
  const use = (act) => {
    try {
      return act(window.sessionStorage);
    } catch {
      // The browser blocks the tab's storage, or refused the value.
    }
  };
  return {
    get: (key) => use((storage) => storage.getItem(key)),
    set: (key, value) =>
      use((storage) => {
        storage.setItem(key, value);
        return true;
      }),
    remove: (key) => use((storage) => storage.removeItem(key)),
  };
}

// The URLs of the page in its folder, in the order tried, for a page opened outside them, as a
// host that drops a folder's slash (/tables/quillmoor) or a page's .html (/tables/quillmoor/index)
// serves it; none for a page in its folder.
function urlsInFolder(pathname) {
  const name = pathname.slice(pathname.lastIndexOf('/') + 1);
  if (name === '' || name === PAGE.file) {
    return [];
  }
  const [bare] = PAGE.file.split('.');
  const folder = name === bare ? pathname.slice(0, -bare.length) : `${pathname}/`;
  return [folder, folder + PAGE.file];
}

// Outside its folder's URL, every relative address of the page misses, and the worker can't keep
// it: the page goes to the first of its URLs in the folder that it hasn't tried from this tab,
// with its query; where the host sends each back here, the page says what to change. It gives
// whether the page is outside its folder, where it joins nothing.
const TRIED = 'quillmoor.folder-tried';
function goIntoFolder(window, say) {
  const { location } = window;
  const storage = tabStorage(window);
  const urls = urlsInFolder(location.pathname);
  if (urls.length === 0) {
    storage.remove(TRIED);
    return false;
  }
  let tried;
  try {
    tried = JSON.parse(storage.get(TRIED));
  } catch {
    // A value that no page of the site wrote names nothing tried.
  }
  tried = Array.isArray(tried) ? tried : [];
  const next = urls.find((url) => !tried.includes(url));
  if (next !== undefined && storage.set(TRIED, JSON.stringify([...tried, next]))) {
    location.replace(next + location.search + location.hash);
  } else {
    storage.remove(TRIED);
    say(SITE_WORDS.outsideFolder);
  }
  return true;
}

// Once a new release's worker has installed beside the one that runs this page, the page says so
// on a line of its own, whose control starts it: the worker takes over, and the page loads again
// from the new release, at the same address. Where another tab has started it, this page is the
// new release's already, and its control loads it.
function offerNewRelease({ location, navigator }, registration, { update, start }, say) {
  const container = navigator.serviceWorker;
  let offered = null;
  let asked = false;
  let replaced = false;
  let controller = container.controller;
  const offer = (waiting) => {
    offered = waiting;
    update.hidden = false;
    waiting.addEventListener('statechange', () => {
      if (waiting.state === 'redundant' && offered === waiting && !replaced) {
        update.hidden = true;
      }
    });
  };
  start.onclick = () => {
    if (replaced || ['activating', 'activated'].includes(offered.state)) {
      location.reload();
      return;
    }
    asked = true;
    offered.postMessage(START_NEW_RELEASE);
  };
  container.addEventListener('controllerchange', () => {
    const hadOne = controller !== null;
    controller = container.controller;
    if (asked) {
      location.reload();
    } else if (hadOne) {
      replaced = true;
      update.hidden = false;
    }
  });
  // A first install has no worker to replace, and claims the page as it is.
  const replacing = () => registration.active !== null;
  if (registration.waiting !== null && replacing()) {
    offer(registration.waiting);
  }
  registration.addEventListener('updatefound', () => {
    const installing = registration.installing;
    installing?.addEventListener('statechange', () => {
      if (installing.state === 'installed') {
        say('');
        if (replacing()) {
          offer(installing);
        }
      }
    });
  });
}

export async function joinSite(window, controls) {
  const { document, location, navigator } = window;
  const onSite =
    document.documentElement.hasAttribute('data-site') &&
    ['http:', 'https:'].includes(location.protocol);
  if (!onSite) {
    return;
  }
  // The site's note, its own element, which says why the app can't be kept for use offline.
  const note = document.getElementById('site-note');
  const say = (text) => {
    note.textContent = text;
    note.hidden = text === '';
  };
  if (goIntoFolder(window, say)) {
    return;
  }
  const linkOf = (rel, href) => Object.assign(document.createElement('link'), { rel, href });
  document.head.append(
    linkOf('manifest', MANIFEST.url),
    linkOf('apple-touch-icon', TOUCH_ICON.url),
  );
  // The PNG is for the browsers that show no SVG icon. It goes before the page's own drawing, since
  // some browsers take the last icon they can show.
  document.head.querySelector('link[rel="icon"]').before(linkOf('icon', TAB_ICON.url));
  const container = navigator.serviceWorker;
  // A browser that runs no workers (a private window, say) still runs the page online.
  if (container === undefined) {
    return;
  }
  // Every page of the origin hears a worker that can't cache its release; this one shows the
  // reasons of its own folder's.
  const scope = new URL('./', location.href).href;
  container.addEventListener('message', (event) => {
    if (event.data?.type === NOT_CACHED) {
      console.error(event.data.why);
      if (event.data.scope === scope) {
        say(SITE_WORDS.notCached(event.data.reasons));
      }
    }
  });
  container.startMessages();
  let registration;
  try {
    registration = await container.register(WORKER.url, { updateViaCache: 'none' });
  } catch (failure) {
    console.error(`Quillmoor can't be cached for use offline: ${failure}`);
    say(
      failure.name === 'SecurityError' ? SITE_WORDS.workerType : SITE_WORDS.workerRefused(failure),
    );
    return;
  }
  offerNewRelease(window, registration, controls, say);
  // Each launch asks whether a new release is out, in every engine; the check goes past the
  // HTTP cache and waits for nothing on the page.
  registration.update().catch(() => {});
}
