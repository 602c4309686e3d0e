#!/usr/bin/env bash
# Runs the built program under resource limits, next to the plain C floor (bench/floor.c) under
# the same limits and the same scripted generator. At every limit the program is either refused
# by the loader before it starts (status 127) or runs to its end: status 0, nothing on standard
# error and the whole profile. Wherever the floor runs, the program must run too, given the pages
# that its own file maps beyond the floor's: its code and its tables of text. Both are built with
# the same hardening and layout.
# A static program takes no scripted generator, so it runs the table of other limits alone, each
# output judged against musl's profile of a second of the run, as the replay tool gives it.
# Usage: limits.sh RUNNER PROGRAM SCRIPTED_RAND_LIBRARY FLOOR EXPECTED_PROFILE
#        limits.sh RUNNER PROGRAM --replay REPLAY_PROFILE
#   RUNNER must be empty: under an emulator the limits would measure the emulator.
# Both get the same generator values, those of the expected profile.
set -u
program=$2
replay=""
if [ "$3" = --replay ]; then
  replay=$4
  shim=""
else
  shim=$3
  floor=$4
  expected=$5
fi
source "$(dirname "$0")/common.sh"

require_tool prlimit readelf

values=$SAMPLE_VALUES
# An unoptimised build has more code to map than the floor, so only an optimised one is held to
# running wherever the floor runs; every build must still either be refused or run to its end.
compare_with_floor=${QUILLMOOR_COMPARE_WITH_FLOOR:-1}
printf 'x\n' >"$work/typed"

# The pages that the loadable segments of a program span.
mapped_pages() {
  local type offset address rest pages=0
  while read -r type offset address _ _ size rest; do
    [ "$type" = LOAD ] || continue
    local start=$((address)) end=$((address + size))
    pages=$((pages + (end + 4095) / 4096 - start / 4096))
  done < <(readelf -lW "$1")
  echo "$pages"
}

# Runs a binary under one limit with the scripted generator; leaves $work/out and $work/err.
limited_run() {
  local binary=$1 limit=$2
  # The outer redirection keeps the shell's own note of a run killed by a signal off the output.
  { with_scripted_rand "$values" prlimit "$limit" -- "$binary" <"$work/typed" >"$work/out" \
    2>"$work/err"; } 2>/dev/null
}

# A run that the loader refused printed nothing of its own, since the banner is the first thing
# the program does. The dynamic loader reports that with status 127; below the limit at which it
# can map itself, the kernel's ELF loader gives up during exec with SIGSEGV, which a plain
# "int main() { return 0; }" meets there too.
refused_by_loader() { { [ "$1" = 127 ] || [ "$1" = 139 ]; } && [ ! -s "$work/out" ]; }

# Sweeps one limit in steps across the range where the floor starts to run.
sweep() {
  local option=$1 from=$2 to=$3 step=$4 floor_ran=0 program_ran=0 bad=0
  local -A floor_clean_at=()
  for ((limit = from; limit <= to; limit += step)); do
    limited_run "$floor" "--$option=$limit"
    local floor_status=$? floor_clean=0
    [ "$floor_status" = 0 ] && [ ! -s "$work/err" ] && floor_clean=1
    floor_clean_at[$limit]=$floor_clean
    limited_run "$program" "--$option=$limit"
    local status=$?
    if refused_by_loader "$status"; then
      local allowed=$((limit - extra_pages * 4096))
      if [ "${floor_clean_at[$allowed]:-0}" = 1 ] && [ "$compare_with_floor" = 1 ]; then
        fail "$option=$limit" "the floor runs with $extra_pages pages less, the program was refused"
        bad=1
      fi
      continue
    fi
    if [ "$status" != 0 ] || [ -s "$work/err" ] || ! cmp -s "$work/out" "$expected"; then
      fail "$option=$limit" "status $status, standard error: $(head -c 200 "$work/err")"
      bad=1
      continue
    fi
    floor_ran=$((floor_ran + floor_clean))
    program_ran=$((program_ran + 1))
  done
  if [ "$floor_ran" = 0 ] || [ "$program_ran" = 0 ]; then
    fail "$option sweep" "the range $from..$to never reached a limit at which both run"
  elif [ "$bad" = 0 ]; then
    pass "$option from $from to $to in steps of $step: refused by the loader or a whole profile"
  fi
}

# The lowest limit in 0..high at which the floor runs cleanly, to within a page.
floor_threshold() {
  local option=$1 low=0 high=$2
  while ((high - low > 4096)); do
    local middle=$(((low + high) / 2))
    if limited_run "$floor" "--$option=$middle" && [ ! -s "$work/err" ]; then
      high=$middle
    else
      low=$middle
    fi
  done
  echo "$high"
}

# The whole output of the second in FIRST..LAST whose profile the output begins, or of LAST.
clock_profile() {
  local seed
  for ((seed = $1; seed <= $2; ++seed)); do
    "$replay" musl "$seed" --framed </dev/null >"$work/clock_expected"
    cmp -s "$work/out" <(head -c "$(wc -c <"$work/out")" "$work/clock_expected") && break
  done
  echo "$work/clock_expected"
}

if [ -z "$replay" ]; then
  extra_pages=$(($(mapped_pages "$program") - $(mapped_pages "$floor")))
  ((extra_pages >= 0)) || extra_pages=0
  echo "the program maps $extra_pages pages more than the floor"
  for option in as data; do
    threshold=$(floor_threshold "$option" $((64 * 1024 * 1024)))
    from=$((threshold > 256 * 1024 ? threshold - 256 * 1024 : 0))
    sweep "$option" "$from" $((threshold + 256 * 1024)) 4096
  done
fi

# name | limit | whether the output is cut short by the limit
rows=(
  "a file-size limit of 0 bytes|--fsize=0|prefix"
  "a file-size limit of 1 byte|--fsize=1|prefix"
  "a file-size limit of 300 bytes|--fsize=300|prefix"
  "a 64 KiB stack|--stack=65536|whole"
  "one second of CPU time|--cpu=1|whole"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name limit output <<<"$row"
  before=$(date +%s)
  limited_run "$program" "$limit"
  status=$?
  [ -z "$replay" ] || expected=$(clock_profile "$before" "$(date +%s)")
  if [ "$output" = whole ]; then
    check_run "$name" "$status" "$expected"
  elif [ "$status" != 0 ] || [ -s "$work/err" ]; then
    check_run "$name" "$status"
  elif ! cmp -s "$work/out" <(head -c "$(wc -c <"$work/out")" "$expected"); then
    fail "$name" "the file is not a prefix of the profile"
  else
    pass "$name ($(wc -c <"$work/out") bytes of the profile)"
  fi
done
finish
