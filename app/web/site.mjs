// The page as an app on a static host. The site's copy of the page, index.html, is marked
// data-site; served over HTTP or HTTPS it links the site's manifest and touch icon and registers
// the worker that keeps it for offline use. The page alone, and any page opened from a file,
// asks for nothing beyond itself: a manifest link in a file's markup fails in Chromium.

export function joinSite() {
  const onSite =
    document.documentElement.hasAttribute('data-site') && /^https?:$/.test(location.protocol);
  if (!onSite) {
    return;
  }
  for (const [rel, href] of [
    ['manifest', 'quillmoor.webmanifest'],
    ['apple-touch-icon', 'apple-touch-icon.png'],
  ]) {
    const link = document.createElement('link');
    link.rel = rel;
    link.href = href;
    document.head.append(link);
  }
  // A browser that keeps no workers (a private window, say) still runs the page online.
  navigator.serviceWorker?.register('service-worker.js').catch(() => {});
}
