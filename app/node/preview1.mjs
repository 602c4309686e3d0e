// What Quillmoor's two hosts of its WebAssembly module, the Node launcher and the page, both need:
// the names of the WASI preview 1 values they use, and the calendar clock held at a Unix second
// for a replay. It sits beside the launcher, as the npm package carries it; the page's build
// bundles it with the page's own modules.

// The errno values of WASI preview 1 that the hosts return.
export const ERRNO = Object.freeze({
  SUCCESS: 0,
  AGAIN: 6,
  BADF: 8,
  IO: 29,
  NOSYS: 52,
  PIPE: 64,
  SPIPE: 70,
});

export const CLOCK = Object.freeze({ REALTIME: 0, MONOTONIC: 1 });

export const FILETYPE = Object.freeze({ CHARACTER_DEVICE: 2 });

// The rights of a descriptor, each a bit of a 64-bit mask, by name.
export const RIGHTS = Object.freeze({
  FD_DATASYNC: 1n << 0n,
  FD_READ: 1n << 1n,
  FD_SEEK: 1n << 2n,
  FD_FDSTAT_SET_FLAGS: 1n << 3n,
  FD_SYNC: 1n << 4n,
  FD_TELL: 1n << 5n,
  FD_WRITE: 1n << 6n,
  ALL: (1n << 64n) - 1n,
});

export const NANOSECONDS_PER_SECOND = 1000000000n;
export const NANOSECONDS_PER_MILLISECOND = 1000000n;

// The largest second that a signed 64-bit time holds, the last that a replay can name.
export const LAST_SECOND = (1n << 63n) - 1n;

const SEED_MASK = (1n << 32n) - 1n;

// The realtime clock's nanoseconds held at a Unix second, as faketime -f holds a native program's.
// WASI's clock counts unsigned 64-bit nanoseconds, so a second past that range, from
// 18446744074 on, is held at the second with the same low 32 bits: the program seeds its
// generator with those alone, so the character is the same.
export function heldNanoseconds(second) {
  const nanoseconds = BigInt(second) * NANOSECONDS_PER_SECOND;
  if (nanoseconds < 1n << 64n) {
    return nanoseconds;
  }
  return (BigInt(second) & SEED_MASK) * NANOSECONDS_PER_SECOND;
}
