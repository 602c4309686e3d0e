#!/usr/bin/env bash
# Runs the built program with a scripted generator and compares every byte it writes with the
# expected profile. Usage: profiles.sh PROGRAM SCRIPTED_RAND_LIBRARY EXPECTED_DIR
set -u
program=$1
shim=$2
expected_dir=$3
source "$(dirname "$0")/common.sh"

# name | generator values | standard input
cases=(
  "jack_the_gambler|$JACK_THE_GAMBLER_VALUES|x"
  "humble_karen|1 5 1 8 0 0 0 0 0 0 0 0 0 4 0 0 0 4 0 1 2 3|  \n\nq\n"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name values input <<<"$row"
  printf '%b' "$input" >"$work/in"
  scripted_run "$values" <"$work/in" >"$work/out" 2>"$work/err"
  check_run "$name" $? "$expected_dir/$name.txt"
done
finish
