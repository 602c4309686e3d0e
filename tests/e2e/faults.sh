#!/usr/bin/env bash
# Runs the built program against broken streams, odd input, odd arguments and odd locales. Every
# row must end with status 0 and nothing on standard error; where the output can be read back it
# must be exactly the profile that the run's generator gives.
#
# On Linux the generator is scripted, so the profile is the expected one of a plain run. A
# Windows program takes the generator of its C runtime, seeded with the clock, so its output must
# be the profile of a second of the run's own clock, as the replay tool gives it under the same
# runner, with every line break written as CR LF. A static Linux program has no loader to slip a
# generator into, so it runs the Linux rows on musl's generator and is judged the same way.
# Usage: faults.sh RUNNER linux PROGRAM SCRIPTED_RAND_LIBRARY EXPECTED_PROFILE
#        faults.sh RUNNER windows|static PROGRAM REPLAY_PROFILE
#   RUNNER is the command that runs a program of the target, ;-separated, empty for none.
set -u
platform=$2
program=$3
source "$(dirname "$0")/common.sh"
use_runner "$1"
if [ "$platform" = linux ]; then
  shim=$4
  expected=$5
else
  replay=$4
fi

# The inputs that the fault tables name, written into $work.
write_fault_inputs() {
  printf 'x\n' >"$work/typed"
  printf ' \n\t\n   \n\r\n' >"$work/blanks"
  printf '   \n  \tq\n' >"$work/blanks_then_character"
  printf 'z' >"$work/character_without_line_break"
  # Every byte value sixteen times over, 4 KiB, made by the shell's own printf without a fork.
  local every_byte
  printf -v every_byte '\\%03o' {0..255}
  for _ in {1..16}; do printf "$every_byte"; done >"$work/binary"
}

# Sets the array args to the arguments that a fault row names; "many" gives the second argument's
# count of them.
fault_arguments() {
  local kind=$1 count=${2:-0}
  case $kind in
    help) args=(--help) ;;
    long) args=("$(head -c 10000 /dev/zero | tr '\0' a)") ;;
    many) mapfile -t args < <(seq "$count") ;;
    non_utf8) args=($'\xff\xfe') ;;
    *) args=() ;;
  esac
}

# Points standard input and output of the calling shell at what a fault row names: a file in
# $work, /dev/null, /dev/full or a closed stream. Called in a subshell, so that a closed stream
# stays closed for the program alone. An output kind it does not know is left to the caller.
redirect_streams() {
  local input=$1 output=$2
  case $input in
    devnull) exec </dev/null ;;
    closed) exec <&- ;;
    nonblocking_*) ;;
    *) exec <"$work/$input" ;;
  esac
  case $output in
    file) exec >"$work/out" ;;
    full) exec >/dev/full ;;
    closed) exec >&- ;;
  esac
}

# Runs the program as scripted_run does, started through the command in $launch_through when a
# row sets one.
launch_through=()
launched_run() {
  local values=$1
  shift
  with_scripted_rand "$values" "${launch_through[@]}" "${runner[@]}" "$program" "$@"
}

write_fault_inputs

# Reads what arrives on standard input 64 bytes at a time, 10 ms apart, as a slow reader does.
read_slowly() {
  while dd bs=64 count=1 status=none >"$work/bite" && [ -s "$work/bite" ]; do
    cat "$work/bite"
    sleep 0.01
  done
}

# Types blanks and line breaks at once and the character only 0.6 s later.
type_late() {
  sleep 0.3
  printf '  \n\t\n'
  sleep 0.3
  printf 'q\n'
}

milliseconds() { echo $(($(date +%s%N) / 1000000)); }

# name | platforms | standard output | standard input | arguments | environment
#
# The environment is what a row sets, on no locale variable of the caller's. The module's launcher
# shows UTF-8 on a terminal under a UTF-8 locale, so the terminal row keeps the C locale, and keeps
# Python from coercing it: there every platform writes the program's own bytes, whatever the
# second's character.
#
# Rows that mean nothing on Windows leave it out: /dev/full and a pipe whose reader has gone have
# no Windows counterpart that wine passes through as such (wine turns both into ordinary write
# failures, which the closed stream and NUL rows cover), and locales do not change a Windows
# program's narrow output.
rows=(
  "output to /dev/full|linux|full|typed|none|none"
  "output to a pipe whose reader has gone|linux|gone|typed|none|none"
  "output to NUL|windows|nul|typed|none|none"
  "output closed|linux windows|closed|typed|none|none"
  "output to a full non-blocking pipe whose reader starts 0.4 s late|linux|nonblocking_late|typed|none|none"
  "output to a non-blocking pipe with 300 bytes free, read 64 bytes every 10 ms|linux|nonblocking_slow|typed|none|none"
  "output to a non-blocking terminal stopped for 0.5 s|linux|nonblocking_paused|typed|none|LC_ALL=C PYTHONCOERCECLOCALE=0"
  "non-blocking input: blanks, then a character 0.6 s later|linux|file|nonblocking_typed_late|none|none"
  "input from /dev/null|linux windows|file|devnull|none|none"
  "input closed|linux windows|file|closed|none|none"
  "only blanks and line breaks, then end of input|linux windows|file|blanks|none|none"
  "blanks, then a character|linux windows|file|blanks_then_character|none|none"
  "a character with no line break|linux|file|character_without_line_break|none|none"
  "binary input|linux windows|file|binary|none|none"
  "--help|linux windows|file|typed|help|none"
  "a 10,000-character argument|linux windows|file|typed|long|none"
  "two thousand arguments|linux|file|typed|many 2000|none"
  "a thousand arguments|windows|file|typed|many 1000|none"
  "a non-UTF-8 argument|linux windows|file|typed|non_utf8|none"
  "LC_ALL=C.UTF-8|linux|file|typed|none|LC_ALL=C.UTF-8"
  "LANG=tr_TR.UTF-8|linux|file|typed|none|LANG=tr_TR.UTF-8"
)

# Runs the program once the way the platform does; the generator is scripted on Linux.
run_program() {
  if [ "$platform" = linux ]; then
    launched_run "$SAMPLE_VALUES" "$@"
  else
    timeout 120 "${launch_through[@]}" "${runner[@]}" "$program" "$@"
  fi
}

run_row() {
  local output=$1 input=$2 arguments=$3 environment=$4
  local -a args launch_through=()
  # shellcheck disable=SC2086
  fault_arguments $arguments
  case $output in
    nonblocking_late) launch_through=("${nonblocking[@]}" exec-crowded 0 --) ;;
    nonblocking_slow) launch_through=("${nonblocking[@]}" exec-crowded 300 --) ;;
    nonblocking_paused) launch_through=("${nonblocking[@]}" paused-terminal 500 --) ;;
  esac
  [ "$input" = nonblocking_typed_late ] && launch_through=("${nonblocking[@]}" exec 0 --)
  (
    # shellcheck disable=SC2086
    [ "$environment" != none ] && export $environment
    redirect_streams "$input" "$output"
    case $output in
      gone)
        { sleep 0.2; run_program "${args[@]}" 2>"$work/err"; echo $? >"$work/status"; } | true
        ;;
      nonblocking_late)
        { run_program "${args[@]}" 2>"$work/err"; echo $? >"$work/status"; } |
          { sleep 0.4; cat >"$work/crowded"; }
        ;;
      nonblocking_slow)
        { run_program "${args[@]}" 2>"$work/err"; echo $? >"$work/status"; } |
          read_slowly >"$work/crowded"
        ;;
      nonblocking_paused)
        run_program "${args[@]}" >"$work/out" 2>"$work/err"
        echo $? >"$work/status"
        ;;
      nul)
        # The console's own redirection to the NUL device, made by cmd as a user would.
        timeout 120 "${runner[@]}" cmd /c "$(winepath -w "$program" 2>/dev/null) > NUL" 2>"$work/err"
        echo $? >"$work/status"
        ;;
      *)
        if [ "$input" = nonblocking_typed_late ]; then
          type_late | run_program "${args[@]}" 2>"$work/err"
        else
          run_program "${args[@]}" 2>"$work/err"
        fi
        echo $? >"$work/status"
        ;;
    esac
  )
}

# The whole output that a second gives, made once per second by the replay tool under the runner.
# On Windows its standard output is in text mode too, so its line breaks are CR LF as well.
expected_for() {
  local seed=$1 generator=musl
  [ "$platform" != windows ] || generator=msvcrt
  if [ ! -f "$work/expected.$seed" ]; then
    "${runner[@]}" "$replay" "$generator" "$seed" --framed </dev/null >"$work/expected.$seed" \
      2>/dev/null
  fi
  echo "$work/expected.$seed"
}

# Judges a row of a program on the clock's generator whose output was read back: the bytes must
# be those of a second of its window.
check_clock_profile() {
  local name=$1 status=$2 before=$3 after=$4
  if [ "$status" != 0 ] || [ -s "$work/err" ]; then
    check_run "$name" "$status"
    return
  fi
  local seed
  for ((seed = before; seed <= after; ++seed)); do
    if cmp -s "$work/out" "$(expected_for "$seed")"; then
      pass "$name (the profile of the clock's second $seed)"
      return
    fi
  done
  if [ "$platform" = windows ] &&
    [ "$(tr -cd '\n' <"$work/out" | wc -c)" -ne "$(grep -c $'\r$' "$work/out")" ]; then
    fail "$name" "not every line break is CR LF"
  else
    fail "$name" "no second from $before to $after gives this output"
  fi
  head -c 400 "$work/out" | od -c | head -8
}

for row in "${rows[@]}"; do
  IFS='|' read -r name platforms output input arguments environment <<<"$row"
  # A static program runs the Linux rows.
  [[ " $platforms " == *" ${platform/static/linux} "* ]] || continue
  if [[ "$output $input" == *nonblocking_* ]] && [ -z "$python" ]; then
    echo "skip $name: python3 is not installed"
    continue
  fi
  rm -f "$work/out" "$work/err" "$work/status"
  before=$(date +%s)
  started=$(milliseconds)
  run_row "$output" "$input" "$arguments" "$environment"
  took=$(($(milliseconds) - started))
  after=$(date +%s)
  status=$(cat "$work/status" 2>/dev/null || echo missing)
  # What the helper put into a crowded pipe ahead of the program is read first; the rest is the
  # program's.
  if [ -f "$work/crowded" ]; then
    filler=$(tr -cd '#' <"$work/crowded" | wc -c)
    tail -c +$((filler + 1)) "$work/crowded" >"$work/out"
    rm -f "$work/crowded"
  fi
  if [ "$input" = nonblocking_typed_late ] && [ "$took" -lt 550 ]; then
    fail "$name" "the run ended after $took ms, before the character was typed"
  elif [ "$platform" != linux ] && { [ "$output" = file ] || [[ "$output" == nonblocking_* ]]; }; then
    check_clock_profile "$name" "$status" "$before" "$after"
  elif [ "$output" = file ] || [[ "$output" == nonblocking_* ]]; then
    check_run "$name" "$status" "$expected"
  else
    check_run "$name" "$status"
  fi
done

# Waiting on a non-blocking descriptor sleeps in the kernel: a second's wait for the character
# must cost next to no processor time, and the run must still end on the character.
wait_on_non_blocking_input() {
  local -a launch_through=("${nonblocking[@]}" exec 0 --)
  { sleep 1; printf 'x\n'; } | run_program >"$work/out" 2>"$work/err"
}
if [ "$platform" != windows ] && [ -n "$python" ]; then
  TIMEFORMAT='%3R %3U %3S'
  before=$(date +%s)
  timing=$({ time wait_on_non_blocking_input; } 2>&1)
  status=$?
  after=$(date +%s)
  read -r elapsed user system <<<"$timing"
  spent=$(awk -v u="$user" -v s="$system" 'BEGIN { print int((u + s) * 1000) }')
  waited=$(awk -v r="$elapsed" 'BEGIN { print int(r * 1000) }')
  name="a one-second wait on non-blocking input"
  if [ "$status" != 0 ] || [ -s "$work/err" ]; then
    check_run "$name" "$status"
  elif [ "$waited" -lt 900 ]; then
    fail "$name" "the run ended after $waited ms"
  elif [ "$spent" -ge 300 ]; then
    fail "$name" "it took $spent ms of processor time in one second"
  elif [ "$platform" = static ]; then
    check_clock_profile "$name, $spent ms of processor time" "$status" "$before" "$after"
  else
    check_run "$name, $spent ms of processor time" "$status" "$expected"
  fi
fi
finish
