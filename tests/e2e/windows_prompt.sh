#!/usr/bin/env bash
# The prompt test on the Windows executable under wine: the prompt is visible before the read,
# blanks and line breaks keep it waiting, and a character ends the run.
# Usage: windows_prompt.sh RUNNER QUILLMOOR_EXE
set -u
IFS=';' read -r -a runner <<<"$1"
exe=$2
source "$(dirname "$0")/common.sh"

start_program() { "${runner[@]}" "$exe"; }
# Wine takes a moment to start a program, so the prompt is given longer to appear.
check_prompt start_program 300
finish
