// The replay's clock, which both hosts hold the same way: the launcher for a held second, the page
// for a replay link. It names the seconds a replay can hold and the nanoseconds that WASI's
// realtime clock then reads.
import { NANOSECONDS_PER_SECOND } from './preview1.mjs';

// The largest second that a signed 64-bit time holds, the last that a replay can name.
export const LAST_SECOND = (1n << 63n) - 1n;

const SEED_MASK = (1n << 32n) - 1n;

// The realtime clock's nanoseconds held at a Unix second, as faketime -f holds a native program's.
// WASI's clock counts unsigned 64-bit nanoseconds, so a second past that range, from
// 18446744074 on, is held at the second with the same low 32 bits: the program seeds its
// generator with those alone, so the character is the same.
export function heldNanoseconds(second) {
  const nanoseconds = BigInt(second) * NANOSECONDS_PER_SECOND;
  if (BigInt.asUintN(64, nanoseconds) === nanoseconds) {
    return nanoseconds;
  }
  return (BigInt(second) & SEED_MASK) * NANOSECONDS_PER_SECOND;
}
