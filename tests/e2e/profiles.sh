#!/usr/bin/env bash
# Runs the built program with a scripted generator and compares every byte it writes with the
# expected profile. Usage: profiles.sh PROGRAM SCRIPTED_RAND_LIBRARY EXPECTED_DIR
set -u
program=$1
shim=$2
expected_dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# name | generator values | standard input
cases=(
  "jack_the_gambler|0 1 1 1 6 2 4 8 0 2 3 4 0 3 1 1 2 6 0 6 7 3 1|x"
  "humble_karen|1 5 1 8 0 0 0 0 0 0 0 0 0 4 0 0 0 4 0 1 2 3|  \n\nq\n"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name values input <<<"$row"
  printf '%b' "$input" >"$work/in"
  # Sanitizer runtimes insist on coming first; the shim only replaces two C library functions.
  LD_PRELOAD=$shim SCRIPTED_RAND_VALUES=$values ASAN_OPTIONS=verify_asan_link_order=0 \
    "$program" <"$work/in" >"$work/out" 2>"$work/err"
  status=$?
  if [ "$status" -ne 0 ] || [ -s "$work/err" ] || ! cmp -s "$work/out" "$expected_dir/$name.txt"; then
    echo "FAIL $name: exit status $status"
    cat "$work/err"
    diff <(od -c "$expected_dir/$name.txt") <(od -c "$work/out") | head -20
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done

exit $((failures > 0))
