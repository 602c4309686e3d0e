#!/usr/bin/env bash
# The module under Node's launcher, as a user runs it: at held seconds it prints exactly the whole
# run that musl's generator gives for that second, as wasi-libc's rand is musl's, and run live it
# prints the profile of a second of its run, with nothing on standard error (Node's warning that
# WASI is experimental included), whatever its arguments and however its input and output end.
# Usage: node_launcher.sh RUNNER LAUNCHER MODULE REPLAY_PROFILE
#   RUNNER runs the replay tool, a module of the same build; the launcher finds MODULE beside it.
set -u
launcher=$2
module=$3
replay=$4
source "$(dirname "$0")/common.sh"
use_runner "$1"
require_tool node
held_clock_host=$(dirname "$0")/held_clock.mjs

# The whole run of a second, as the replay tool prints it.
replay_of() { "${runner[@]}" "$replay" musl "$(($1 % 4294967296))" --framed </dev/null 2>/dev/null; }

# 2026-12-21 12:00:00, the first second past 2^31 (2038-01-19 03:14:08), the first past 2^32
# (2106-02-07 06:28:16, seed 0), and musl's seed with the most topic draws.
for seconds in 1797854400 2147483648 4294967296 4240408716; do
  name="the clock held at second $seconds"
  node "$held_clock_host" "$launcher" "$module" "$seconds" <<<x >"$work/out" 2>"$work/err"
  status=$?
  replay_of "$seconds" >"$work/expected"
  check_run "$name" "$status" "$work/expected"
  node "$held_clock_host" "$launcher" "$module" "$seconds" <<<x >"$work/again" 2>/dev/null
  cmp -s "$work/out" "$work/again" || fail "$name" "the same second gave two profiles"
done

# One row per way a live run can go: a name, the launcher's arguments and the redirections, and
# whether its output can be read back.
live_runs=(
  "a typed character, after blank lines|<<<$'  \n\nq' >\"\$work/out\"|read"
  "the end of input|</dev/null >\"\$work/out\"|read"
  "arguments, ignored|--help -x \"\$(printf 'caf\\351')\" <<<x >\"\$work/out\"|read"
  "a full disk|<<<x >/dev/full|"
  "a closed standard output|<<<x >&-|"
  "a closed standard input|<&- >\"\$work/out\"|read"
  "a pipe whose reader has gone|<<<x > >(exec true)|"
)
for row in "${live_runs[@]}"; do
  IFS='|' read -r name redirections readable <<<"$row"
  rm -f "$work/out"
  before=$(date +%s)
  eval "timeout 20 node \"\$launcher\" $redirections" 2>"$work/err"
  status=$?
  after=$(date +%s)
  if [ -z "$readable" ] || [ "$status" != 0 ] || [ -s "$work/err" ]; then
    check_run "$name" "$status"
    continue
  fi
  for ((seconds = before; seconds <= after; ++seconds)); do
    replay_of "$seconds" >"$work/expected"
    cmp -s "$work/out" "$work/expected" && break
  done
  check_run "$name (the profile of the clock's second $seconds)" "$status" "$work/expected"
done

# The launcher keeps only WASI's own warning off the screen.
node --input-type=module -e "
  const { runModule } = await import('$(realpath "$launcher")');
  process.emitWarning('a warning of the host');
  await runModule(await (await import('node:fs/promises')).readFile('$module'));
" </dev/null >/dev/null 2>"$work/err"
if grep -q 'a warning of the host' "$work/err" && ! grep -q 'WASI' "$work/err"; then
  pass "another warning is shown, WASI's is not"
else
  fail "warnings" "standard error: $(head -c 300 "$work/err")"
fi
finish
