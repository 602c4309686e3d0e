#!/usr/bin/env bash
# The program allocates nothing: a whole run, however its output and input end, takes no heap.
# A preloaded counter (counted_allocations.c) counts each allocation once the libraries have
# started. It replaces glibc's allocator, so it runs where the C library is glibc.
# Usage: allocations.sh RUNNER PROGRAM COUNTER
#   RUNNER must be empty: an emulator would count its own allocations.
set -u
program=$2
counter=$3
source "$(dirname "$0")/common.sh"

# One row per way a run can go: a name, then the command line's redirections.
runs=(
  "a typed character|<<<x >/dev/null"
  "the end of input|</dev/null >/dev/null"
  "blank lines, then a character|<<<$'  \n\n\tq' >/dev/null"
  "a pipe whose reader has gone|</dev/null > >(exec true)"
  "a full disk|</dev/null >/dev/full"
  "a closed standard output|</dev/null >&-"
)
for row in "${runs[@]}"; do
  name=${row%%|*}
  rm -f "$work/count"
  # Only the program loads the counter: timeout and env would count their own allocations, and
  # env's end at its exec.
  eval "timeout 20 env COUNTED_ALLOCATIONS_FILE=\"\$work/count\" LD_PRELOAD=\"\$counter\" \"\$program\" ${row#*|}" \
    2>"$work/err"
  status=$?
  counted=$(cat "$work/count" 2>/dev/null || echo "no count")
  if [ "$status" != 0 ]; then
    fail "$name" "exit status $status"
  elif [ "$counted" != 0 ]; then
    fail "$name" "$counted allocations"
  else
    pass "$name: no allocation"
  fi
done
finish
