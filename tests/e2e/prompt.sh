#!/usr/bin/env bash
# Types at the prompt the way a person does, through a pipe that stays open: the prompt must be
# visible while the program waits, blanks and line breaks must keep it waiting, and the first
# other character must end it. With a scripted generator the program runs on it; without one it
# runs as it is, under the runner (wine for a Windows program).
# Usage: prompt.sh RUNNER PROGRAM [SCRIPTED_RAND_LIBRARY]
set -u
program=$2
shim=${3:-}
source "$(dirname "$0")/common.sh"
use_runner "$1"

# Types at a live prompt the way a person does, through a pipe that stays open: the prompt must
# be visible while the program waits, blanks and line breaks must keep it waiting, and the first
# other character must end it. The first argument names a command that starts the program; the
# second is how many tenths of a second the program may take to show its prompt.
check_prompt() {
  local start=$1 patience=${2:-50}
  local prompt
  prompt=$(tail -n 1 "$golden_dir/sample.txt")
  mkfifo "$work/keyboard"
  "$start" <"$work/keyboard" >"$work/out" 2>"$work/err" &
  local pid=$!
  exec 3>"$work/keyboard"

  output_ends_with_prompt() { [ "$(tail -c ${#prompt} "$work/out")" = "$prompt" ]; }
  running() { kill -0 "$pid" 2>/dev/null; }
  wait_until() {
    for _ in $(seq "$patience"); do
      "$@" && return 0
      sleep 0.1
    done
    return 1
  }
  stopped() { ! running; }

  if wait_until output_ends_with_prompt; then
    pass "the prompt is written out before the read"
  else
    fail "the prompt is not visible while the program waits" "$(tail -c 100 "$work/out")"
  fi

  printf '  \n\n\t \n' >&3
  sleep 0.5
  if running && output_ends_with_prompt; then
    pass "blanks and line breaks keep it waiting"
  else
    fail "blanks and line breaks" "the program stopped waiting"
  fi

  printf 'k\n' >&3
  if wait_until stopped; then
    wait "$pid"
    local status=$?
    if [ "$status" -eq 0 ] && [ ! -s "$work/err" ]; then
      pass "a typed character ends the run"
    else
      fail "a typed character" "exit status $status, standard error: $(head -c 300 "$work/err")"
    fi
  else
    kill "$pid"
    fail "a typed character" "the program kept waiting"
  fi
  exec 3>&-
}

if [ -n "$shim" ]; then
  start_program() { scripted_run "$SAMPLE_VALUES"; }
  check_prompt start_program
else
  start_program() { "${runner[@]}" "$program"; }
  # Wine takes a moment to start a program, so the prompt is given longer to appear.
  check_prompt start_program 300
fi
finish
