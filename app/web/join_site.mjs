// The page as an app on a static host. The site's copy of the page, index.html, is marked
// data-site; served over HTTP or HTTPS it links the site's PNG icon, manifest and touch icon and
// registers the worker that caches the site for use offline. The page alone, and any page opened
// from a file, asks for nothing beyond itself: Chromium fetches a linked manifest with CORS, which
// a file:// page can't use, and logs the refusal as an error. It takes the browser's window, whose
// document, address and workers it uses, so that Node's tests run it on stand-ins.
import { NOT_CACHED, START_NEW_RELEASE } from './release_cache.mjs';
import { MANIFEST, TAB_ICON, TOUCH_ICON, WORKER } from './site_files.mjs';

// Once a new release's worker has installed beside the one that runs this page, the page says so
// on a line of its own, whose control starts it: the worker takes over, and the page loads again
// from the new release, at the same address.
function offerNewRelease({ location, navigator }, registration, { update, start }) {
  let asked = false;
  const offer = (waiting) => {
    update.hidden = false;
    start.onclick = () => {
      asked = true;
      waiting.postMessage(START_NEW_RELEASE);
    };
  };
  const container = navigator.serviceWorker;
  container.addEventListener('controllerchange', () => {
    if (asked) {
      location.reload();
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
      if (installing.state === 'installed' && replacing()) {
        offer(installing);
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
  container.addEventListener('message', (event) => {
    if (event.data?.type === NOT_CACHED) {
      console.error(event.data.why);
    }
  });
  container.startMessages();
  let registration;
  try {
    registration = await container.register(WORKER.url, { updateViaCache: 'none' });
  } catch (failure) {
    console.error(`Quillmoor can't be cached for use offline: ${failure}`);
    return;
  }
  offerNewRelease(window, registration, controls);
  // Each launch asks whether a new release is out, in every engine; the check goes past the
  // HTTP cache and waits for nothing on the page.
  registration.update().catch(() => {});
}
