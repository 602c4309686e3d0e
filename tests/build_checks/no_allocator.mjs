// The program allocates nothing, so its WebAssembly module holds no allocator: none of the
// functions that the module's name section lists is one of the C library's allocation
// functions, nor one of its allocators' own (dlmalloc, or emmalloc, whose malloc the compiler
// may fold into its attempt_allocate), nor sbrk, which grows the memory for them.
// Usage: node no_allocator.mjs MODULE    (a module linked with its names kept)
import { readFileSync } from 'node:fs';

const bytes = readFileSync(process.argv[2]);
let at = 8;
function unsigned() {
  let value = 0;
  for (let shift = 0; ; shift += 7) {
    const byte = bytes[at++];
    value += (byte & 0x7f) * 2 ** shift;
    if ((byte & 0x80) === 0) {
      return value;
    }
  }
}
function text() {
  const length = unsigned();
  const value = bytes.subarray(at, at + length).toString('latin1');
  at += length;
  return value;
}

// Custom sections have the id 0; in the one named "name", subsection 1 names the functions.
const CUSTOM_SECTION = 0;
const FUNCTION_NAMES = 1;
const functions = [];
while (at < bytes.length) {
  const id = bytes[at++];
  const end = unsigned() + at;
  if (id === CUSTOM_SECTION && text() === 'name') {
    while (at < end) {
      const subsection = bytes[at++];
      const subsectionEnd = unsigned() + at;
      if (subsection === FUNCTION_NAMES) {
        for (let count = unsigned(); count > 0; --count) {
          unsigned();
          functions.push(text());
        }
      }
      at = subsectionEnd;
    }
  }
  at = end;
}
if (functions.length === 0) {
  console.log(`${process.argv[2]} names no function: link it with its names kept`);
  process.exit(1);
}
const allocators = functions.filter((name) =>
  /^(malloc|calloc|realloc|free|aligned_alloc|posix_memalign|memalign|sbrk|attempt_allocate)$|(dl|em)malloc/.test(
    name,
  ),
);
if (allocators.length > 0) {
  console.log(`the module holds an allocator: ${allocators.join(', ')}`);
  process.exit(1);
}
console.log(`none of the module's ${functions.length} functions allocates`);
