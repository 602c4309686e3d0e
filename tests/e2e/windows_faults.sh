#!/usr/bin/env bash
# Runs the Windows executable under wine against odd input, broken output and odd arguments.
# Every row must end with status 0 and nothing on standard error; where the output can be read it
# must be exactly the profile that the Windows C runtime's generator gives when seeded with a
# second of the run's own clock, with every line break written as CR LF.
# Usage: windows_faults.sh RUNNER QUILLMOOR_EXE REPLAY_PROFILE_EXE
#   RUNNER is the cross-compiling emulator, a ;-separated command that runs a Windows program.
set -u
IFS=';' read -r -a runner <<<"$1"
exe=$2
replay=$3
source "$(dirname "$0")/common.sh"

write_fault_inputs

# The profile that a second gives, made once per second by the replay tool under wine. Its
# standard output is in text mode too, so its line breaks are CR LF as well.
expected_for() {
  local seed=$1
  if [ ! -f "$work/expected.$seed" ]; then
    "${runner[@]}" "$replay" msvcrt "$seed" </dev/null >"$work/expected.$seed" 2>/dev/null
  fi
  echo "$work/expected.$seed"
}

# Judges a row whose output was read back: the bytes must be those of a second of its window.
check_profile() {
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
  if [ "$(tr -cd '\n' <"$work/out" | wc -c)" -ne "$(grep -c $'\r$' "$work/out")" ]; then
    fail "$name" "not every line break is CR LF"
  else
    fail "$name" "no second from $before to $after gives this output"
  fi
  head -c 400 "$work/out" | od -c | head -8
}

# name | standard output | standard input | arguments
#
# Rows of the Linux table that mean nothing here are left out: /dev/full and a pipe whose reader
# has gone have no Windows counterpart that wine passes through as such (wine turns both into
# ordinary write failures, which the closed stream and NUL rows cover), and locales do not
# change a Windows program's narrow output.
rows=(
  "input at its end|file|devnull|none"
  "input closed|file|closed|none"
  "only blanks and line breaks, then end of input|file|blanks|none"
  "blanks, then a character|file|blanks_then_character|none"
  "binary input|file|binary|none"
  "output to NUL|nul|typed|none"
  "output closed|closed|typed|none"
  "--help|file|typed|help"
  "a 10,000-character argument|file|typed|long"
  "a thousand arguments|file|typed|many"
  "a non-UTF-8 argument|file|typed|non_utf8"
)

for row in "${rows[@]}"; do
  IFS='|' read -r name output input arguments <<<"$row"
  rm -f "$work/out" "$work/err"
  fault_arguments "$arguments" 1000
  before=$(date +%s)
  (
    case $input in
      devnull) exec </dev/null ;;
      closed) exec <&- ;;
      *) exec <"$work/$input" ;;
    esac
    case $output in
      file) exec >"$work/out" ;;
      closed) exec >&- ;;
    esac
    if [ "$output" = nul ]; then
      # The console's own redirection to the NUL device, made by cmd as a user would.
      timeout 120 "${runner[@]}" cmd /c "$(winepath -w "$exe" 2>/dev/null) > NUL" 2>"$work/err"
    else
      timeout 120 "${runner[@]}" "$exe" "${args[@]}" 2>"$work/err"
    fi
    echo $? >"$work/status"
  )
  after=$(date +%s)
  status=$(cat "$work/status" 2>/dev/null || echo missing)
  if [ "$output" = file ]; then
    check_profile "$name" "$status" "$before" "$after"
  else
    check_run "$name" "$status"
  fi
done
finish
