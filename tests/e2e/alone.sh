#!/usr/bin/env bash
# Runs a static program alone in an empty root, with nothing else there: no loader, no library,
# no /dev and no /proc. It must print the whole profile of a second of the run's clock, as the
# replay tool gives it on musl's generator, and end with status 0. Under an emulator the static
# emulator goes into the root beside it.
# Usage: alone.sh RUNNER PROGRAM REPLAY_PROFILE
set -u
program=$2
replay=$3
source "$(dirname "$0")/common.sh"
use_runner "$1"
require_tool unshare chroot

root=$work/root
mkdir -p "$root"
cp "$program" "$root/quillmoor"
inside=(/quillmoor)
if [ "${#runner[@]}" -gt 0 ]; then
  cp "$(command -v "${runner[0]}")" "$root/emulator"
  inside=(/emulator /quillmoor)
fi
# A user namespace lets chroot run without root; root itself takes it too.
if ! unshare --user --map-root-user chroot "$root" "${inside[@]}" --help </dev/null >/dev/null 2>&1
then
  echo "skipped: this machine allows no chroot into a user namespace"
  exit 77
fi

before=$(date +%s)
printf 'x\n' | unshare --user --map-root-user chroot "$root" "${inside[@]}" >"$work/out" 2>"$work/err"
status=$?
after=$(date +%s)
name="alone in an empty root"
if [ "$status" != 0 ] || [ -s "$work/err" ]; then
  check_run "$name" "$status"
else
  for ((seed = before; seed <= after; ++seed)); do
    "${runner[@]}" "$replay" musl "$seed" --framed </dev/null >"$work/expected" 2>/dev/null
    cmp -s "$work/out" "$work/expected" && break
  done
  check_run "$name (the profile of the clock's second $seed)" "$status" "$work/expected"
fi
finish
