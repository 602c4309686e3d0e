// What make-page.mjs and make-site.mjs both write for the build: the modules that esbuild
// bundled, as a Makefile rule of the build's first output, which CMake reads as a DEPFILE, so that
// an edit of any module, one newly imported too, makes the output again.
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';

// Absolute, with the characters that a Makefile rule would take otherwise escaped.
const asMakePath = (path) =>
  resolve(path)
    .replace(/([ #])/g, '\\$1')
    .replaceAll('$', '$$$$');

// Writes the rule for every input of esbuild's metafile but those of the maker's own namespace
// (NAMESPACE:PATH), which the maker makes itself, so they are no input of the build.
export function writeDepfile(depfile, output, metafile, ownNamespace) {
  const modules = Object.keys(metafile.inputs).filter(
    (path) => !path.startsWith(`${ownNamespace}:`),
  );
  writeFileSync(depfile, `${asMakePath(output)}: ${modules.map(asMakePath).join(' \\\n  ')}\n`);
}
