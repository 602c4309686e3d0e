#!/usr/bin/env bash
# With the clock held, the program must print exactly the profile that the C library's generator
# gives when seeded with that second, truncated to the seed's width; every run in that second
# prints the same one. A static program has no loader for faketime to reach, so it runs under the
# dynamic emulator, whose clock faketime holds.
# Usage: held_clock.sh RUNNER PROGRAM REPLAY_PROFILE [GENERATOR]
#   GENERATOR is the replay's name for the program's generator: libc (the default) or musl.
set -u
program=$2
replay=$3
generator=${4:-libc}
source "$(dirname "$0")/common.sh"
use_runner "$1"
require_tool faketime
export TZ=UTC

# Under an emulator, faketime holds the clock of the dynamic emulator (qemu-user), which reads the
# build machine's clock for the target; the static one would not load it. The guest must not load
# the build machine's faketime library itself.
if [ "${#runner[@]}" -gt 0 ]; then
  require_tool "${runner[0]}"
fi
if [ "${#runner[@]}" -gt 0 ] && [[ "${runner[0]}" == *-static ]]; then
  dynamic=${runner[0]%-static}
  require_tool "$(basename "$dynamic")"
  runner=("$dynamic" -U LD_PRELOAD "${runner[@]:1}")
fi

# Without -f, faketime lets the clock run on from the given moment, which can cross into the
# next second. A clock that a builder already fakes for the whole build (reprotest does) is left
# out, since this test holds the clock itself.
run_at() {
  echo x | env -u FAKETIME -u FAKETIME_SHARED LD_PRELOAD= faketime -f "$1" "${runner[@]}" \
    "$program" 2>&1
}

for moment in '2026-12-21 12:00:00' '1970-01-01 00:00:07' '2038-01-19 03:14:08' \
  '2106-02-07 06:28:16' '2200-01-01 00:00:00'; do
  seconds=$(date -d "$moment" +%s)
  run_at "$moment" >"$work/first"
  run_at "$moment" >"$work/again"
  "${runner[@]}" "$replay" "$generator" "$seconds" --framed </dev/null >"$work/expected" 2>&1
  if ! cmp -s "$work/first" "$work/expected"; then
    fail "$moment" "the profile is not the replay's of second $seconds"
    diff "$work/expected" "$work/first" | head -10
  elif ! cmp -s "$work/first" "$work/again"; then
    fail "$moment" "the same second gave two profiles"
  else
    pass "$moment gives the replay's profile of second $seconds"
  fi
done
finish
