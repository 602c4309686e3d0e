// Prints the names of the engines in the registry, one per line, for the build and CI to make and
// require a page test for each.
// Usage: node engine_names.mjs
import { ENGINES } from './engines.mjs';

console.log(Object.keys(ENGINES).join('\n'));
