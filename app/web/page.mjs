// The page's entry. The build bundles this module and its imports into the page's one script,
// with the program's module as the text of quillmoor:module, one character a byte, so that the
// page is one file that works from a static host and from a double-click alike.
import moduleText from 'quillmoor:module';
import { startPage } from './start_page.mjs';

startPage(window, moduleText);
