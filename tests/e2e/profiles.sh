#!/usr/bin/env bash
# Runs the built program with a scripted generator and compares every byte it writes with the
# expected profile. Usage: profiles.sh RUNNER PROGRAM SCRIPTED_RAND_LIBRARY GOLDEN_DIR
set -u
program=$2
shim=$3
expected_dir=$4
source "$(dirname "$0")/common.sh"
use_runner "$1"

# name | standard input
cases=(
  "sample|x"
  "e_acute|  \n\nq\n"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name input <<<"$row"
  printf '%b' "$input" >"$work/in"
  scripted_run "$(values_of "$name")" <"$work/in" >"$work/out" 2>"$work/err"
  check_run "$name" $? "$expected_dir/$name.txt"
done
finish
