// The names of the WASI preview 1 values that Quillmoor's two hosts of its WebAssembly module, the
// Node launcher and the page, use. The npm package carries this folder beside the launcher's, and
// the page's build bundles it with the page's own modules.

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

// WASI's clocks count nanoseconds.
export const NANOSECONDS_PER_SECOND = 1000000000n;
export const NANOSECONDS_PER_MILLISECOND = 1000000n;
