#!/usr/bin/env bash
# While the program waits for its character, the data that start-up relocated (its GNU_RELRO
# segment) must be read-only: the loader makes it so for a dynamic program, and the program itself
# for a static one, whose C library's start may not.
# Usage: relro.sh RUNNER PROGRAM
#   RUNNER must be empty: under an emulator the mappings would be the emulator's.
set -u
program=$2
source "$(dirname "$0")/common.sh"
require_tool readelf

relro=$(readelf -lW "$program" | awk '$1 == "GNU_RELRO" { print $3 }')
if [ -z "$relro" ]; then
  fail "relocated data" "$program has no GNU_RELRO segment"
  finish
fi
mkfifo "$work/keyboard"
"$program" <"$work/keyboard" >/dev/null 2>&1 &
pid=$!
exec 3>"$work/keyboard"
# The prompt is written once start-up is over; by then the mappings are final.
for _ in $(seq 50); do
  grep -q "$(realpath "$program")" "/proc/$pid/maps" 2>/dev/null && sleep 0.2 && break
  sleep 0.1
done
maps=$(grep -F " $(realpath "$program")" "/proc/$pid/maps")
printf 'x\n' >&3
exec 3>&-
wait "$pid"
# A position-independent program is loaded at the start of its first mapping.
base=$((0x$(head -n 1 <<<"$maps" | cut -d- -f1)))
[ "$(readelf -hW "$program" | awk '$1 == "Type:" { print $2 }')" = DYN ] || base=0
page=$(((base + relro) / 4096 * 4096))
mode=""
while read -r range permissions _; do
  start=$((0x${range%-*}))
  end=$((0x${range#*-}))
  if ((page >= start && page < end)); then
    mode=$permissions
  fi
done <<<"$maps"
if [ "${mode:0:2}" = r- ]; then
  pass "the relocated data is read-only while the program runs ($mode)"
else
  fail "relocated data" "the page at $(printf '%#x' "$page") is mapped ${mode:-nowhere}"
fi
finish
