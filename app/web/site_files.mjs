// The site's files, named once: the URL that each is asked for by, relative to the site's folder,
// the file that holds it there, and the type it is served as. make-site.mjs makes and packs them,
// CMake reads them for the build's outputs, the worker caches them, and the page links them; the
// build draws the icons at the sizes that tools/site_icons.mjs gives.

export const PAGE = {
  // Stryker disable next-line StringLiteral: '' resolves as './' does against a scope, a folder
  url: './',
  file: 'index.html',
  type: 'text/html; charset=utf-8',
};
export const MANIFEST = {
  url: 'quillmoor.webmanifest',
  file: 'quillmoor.webmanifest',
  type: 'application/manifest+json',
};
export const ICON = { url: 'quillmoor.svg', file: 'quillmoor.svg', type: 'image/svg+xml' };
export const TOUCH_ICON = {
  url: 'apple-touch-icon.png',
  file: 'apple-touch-icon.png',
  type: 'image/png',
};
export const TAB_ICON = { url: 'quillmoor-32.png', file: 'quillmoor-32.png', type: 'image/png' };
export const MASKABLE_ICON = {
  url: 'quillmoor-maskable.png',
  file: 'quillmoor-maskable.png',
  type: 'image/png',
};
export const WORKER = {
  url: 'service-worker.js',
  file: 'service-worker.js',
  type: 'text/javascript; charset=utf-8',
};

// The tables are pure, so that a bundle that reads some of the entries (the page's) leaves out the
// others.
export const SITE_FILES = /* @__PURE__ */ Object.freeze([
  PAGE,
  MANIFEST,
  ICON,
  TOUCH_ICON,
  TAB_ICON,
  MASKABLE_ICON,
  WORKER,
]);

// What the worker caches: every file but itself, which the browser keeps itself and checks for updates.
export const CACHED_FILES = /* @__PURE__ */ Object.freeze(
  /* @__PURE__ */ SITE_FILES.filter((entry) => entry !== WORKER),
);

// The page answers under its file's name as well as under the folder's URL, and a host may serve
// it under either alone.
export const PAGE_URLS = /* @__PURE__ */ Object.freeze([PAGE.url, PAGE.file]);
