#!/usr/bin/env bash
# Runs the Windows executable under wine with a character typed at the prompt. It must end with
# status 0, write each line break as CR LF, and print the profile that the Windows C runtime's
# generator gives when seeded with a second of the run's own clock.
# Usage: windows.sh QUILLMOOR_EXE REPLAY_PROFILE
set -u
exe=$1
replay=$2
source "$(dirname "$0")/common.sh"

export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1 </dev/null

before=$(date +%s)
printf 'x\n' | timeout 120 wine "$exe" >"$work/out" 2>"$work/err"
status=$?
after=$(date +%s)

if [ "$status" -ne 0 ]; then
  fail "exit status" "$status, standard error: $(head -c 300 "$work/err")"
else
  pass "exit status 0"
fi

if [ "$(tr -cd '\n' <"$work/out" | wc -c)" -ne "$(grep -c $'\r$' "$work/out")" ]; then
  fail "line breaks" "not every line break is CR LF"
else
  pass "every line break is CR LF"
fi

tr -d '\r' <"$work/out" >"$work/lf"
matched=
for ((seed = before; seed <= after; ++seed)); do
  "$replay" msvcrt "$seed" </dev/null >"$work/expected"
  if cmp -s "$work/lf" "$work/expected"; then
    matched=$seed
  fi
done
if [ -n "$matched" ]; then
  pass "the profile is the Windows generator's for the clock's second $matched"
else
  fail "profile" "no second from $before to $after gives this output"
  head -c 600 "$work/lf"
fi
finish
