#!/usr/bin/env bash
# Types at the prompt the way a person does, through a pipe that stays open: the prompt must be
# visible while the program waits, blanks and line breaks must keep it waiting, and the first
# other character must end it. Usage: prompt.sh PROGRAM SCRIPTED_RAND_LIBRARY
set -u
program=$1
shim=$2
source "$(dirname "$0")/common.sh"

prompt="When finished, type a character and press enter to exit."
mkfifo "$work/keyboard"
scripted_run "$JACK_THE_GAMBLER_VALUES" <"$work/keyboard" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/keyboard"

# Waits up to five seconds for the condition to hold.
wait_until() {
  for _ in $(seq 50); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}
output_ends_with_prompt() { [ "$(tail -c ${#prompt} "$work/out")" = "$prompt" ]; }
running() { kill -0 "$pid" 2>/dev/null; }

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
if wait_until '! running'; then
  wait "$pid"
  status=$?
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
finish
