// esbuild's one configuration for the build's scripts, the page's and the worker's, and for the
// page's style: minified, without the licences' comments, which are for the sources' readers and
// not for every visitor's download. A script is its entry module and all that it imports, as one
// script that runs as it is, with the maker's own modules given by its plugin; the metafile names
// every module that esbuild read, for the depfile.
import * as esbuild from 'esbuild';

const MINIFIED = { minify: true, legalComments: 'none' };

export async function bundle(entry, plugin) {
  const built = await esbuild.build({
    entryPoints: [entry],
    bundle: true,
    // Stryker disable next-line StringLiteral: esbuild bundles for the browser as an iife by default
    format: 'iife',
    plugins: [plugin],
    write: false,
    metafile: true,
    logLevel: 'silent',
    ...MINIFIED,
  });
  return { script: built.outputFiles[0].text, metafile: built.metafile };
}

export async function minifiedStyle(style) {
  const { code } = await esbuild.transform(style, { loader: 'css', ...MINIFIED });
  return code.trimEnd();
}
