#!/usr/bin/env bash
# With the clock held, the C runtime's generator gets the same seed and so the same profile; a
# different second gives a different one. Usage: held_clock.sh PROGRAM
set -u
program=$1
if ! command -v faketime >/dev/null; then
  echo "faketime is not installed; skipping"
  exit 77
fi
# Sanitizer runtimes insist on coming first; faketime only replaces the clock functions.
run_at() { echo x | ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0 faketime "$1" "$program" 2>&1; }

first=$(run_at '2026-12-21 12:00:00') || exit 1
again=$(run_at '2026-12-21 12:00:00') || exit 1
later=$(run_at '2026-12-21 12:00:01') || exit 1
if [ "$first" != "$again" ]; then
  echo "FAIL: the same second gave two profiles"
  exit 1
fi
if [ "$first" = "$later" ]; then
  echo "FAIL: the next second gave the same profile"
  exit 1
fi
echo "ok   one held second, one profile"
