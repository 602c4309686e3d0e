// The site's icons, by their entries in the site's table (app/web/site_files.mjs): each PNG's side
// in pixels, which the build draws it at (a drawing scales to any), and the purpose of each that
// the manifest lists, which make-site.mjs writes from here. It is apart from the table, which the
// page's and the worker's bundles read, since any code there would change their bytes.
import { ICON, MASKABLE_ICON, TAB_ICON, TOUCH_ICON } from '../app/web/site_files.mjs';

export const ICONS = Object.freeze([
  { entry: ICON, purpose: 'any' },
  { entry: TOUCH_ICON, pixels: 180, purpose: 'any' },
  { entry: TAB_ICON, pixels: 32 },
  { entry: MASKABLE_ICON, pixels: 512, purpose: 'maskable' },
]);
