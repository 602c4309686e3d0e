#!/usr/bin/env bash
# Types at the prompt the way a person does, through a pipe that stays open: the prompt must be
# visible while the program waits, blanks and line breaks must keep it waiting, and the first
# other character must end it. Usage: prompt.sh PROGRAM SCRIPTED_RAND_LIBRARY
set -u
program=$1
shim=$2
source "$(dirname "$0")/common.sh"

start_program() { scripted_run "$JACK_THE_GAMBLER_VALUES"; }
check_prompt start_program
finish
