#!/usr/bin/env bash
# Runs the built program against broken streams, odd input, odd arguments and odd locales. Every
# row must end with status 0 and nothing on standard error; where the output can be read back it
# must be exactly the profile that the same generator values give in a plain run.
# Usage: faults.sh PROGRAM SCRIPTED_RAND_LIBRARY EXPECTED_PROFILE
set -u
program=$1
shim=$2
expected=$3
source "$(dirname "$0")/common.sh"

write_fault_inputs

# name | standard output | standard input | arguments | environment
rows=(
  "output to /dev/full|full|typed|none|none"
  "output to a pipe whose reader has gone|gone|typed|none|none"
  "output closed|closed|typed|none|none"
  "input from /dev/null|file|devnull|none|none"
  "input closed|file|closed|none|none"
  "only blanks and line breaks, then end of input|file|blanks|none|none"
  "blanks, then a character|file|blanks_then_character|none|none"
  "a character with no line break|file|character_without_line_break|none|none"
  "binary input|file|binary|none|none"
  "--help|file|typed|help|none"
  "a 10,000-character argument|file|typed|long|none"
  "two thousand arguments|file|typed|many|none"
  "a non-UTF-8 argument|file|typed|non_utf8|none"
  "LC_ALL=C.UTF-8|file|typed|none|LC_ALL=C.UTF-8"
  "LANG=tr_TR.UTF-8|file|typed|none|LANG=tr_TR.UTF-8"
)

run_row() {
  local output=$1 input=$2 arguments=$3 environment=$4
  local -a args
  fault_arguments "$arguments" 2000

  # Each redirection is applied in the subshell so that a closed stream stays closed for the
  # program alone.
  (
    [ "$environment" != none ] && export "${environment?}"
    case $input in
      devnull) exec </dev/null ;;
      closed) exec <&- ;;
      *) exec <"$work/$input" ;;
    esac
    case $output in
      full) exec >/dev/full ;;
      closed) exec >&- ;;
      gone) ;;
      *) exec >"$work/out" ;;
    esac
    if [ "$output" = gone ]; then
      { sleep 0.2; scripted_run "$JACK_THE_GAMBLER_VALUES" "${args[@]}" 2>"$work/err"; echo $? >"$work/status"; } | true
    else
      scripted_run "$JACK_THE_GAMBLER_VALUES" "${args[@]}" 2>"$work/err"
      echo $? >"$work/status"
    fi
  )
}

for row in "${rows[@]}"; do
  IFS='|' read -r name output input arguments environment <<<"$row"
  rm -f "$work/out" "$work/err" "$work/status"
  run_row "$output" "$input" "$arguments" "$environment"
  status=$(cat "$work/status" 2>/dev/null || echo missing)
  if [ "$output" = file ]; then
    check_run "$name" "$status" "$expected"
  else
    check_run "$name" "$status"
  fi
done
finish
