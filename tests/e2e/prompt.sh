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

if [ -n "$shim" ]; then
  start_program() { scripted_run "$JACK_THE_GAMBLER_VALUES"; }
  check_prompt start_program
else
  start_program() { "${runner[@]}" "$program"; }
  # Wine takes a moment to start a program, so the prompt is given longer to appear.
  check_prompt start_program 300
fi
finish
