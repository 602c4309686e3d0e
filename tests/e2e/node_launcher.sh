#!/usr/bin/env bash
# The module under Node's launcher, as a user runs it: at held seconds it prints exactly the whole
# run that musl's generator gives for that second, as wasi-libc's rand is musl's, and run live it
# prints the profile of a second of its run, with nothing on standard error (Node's warning that
# WASI is experimental included), whatever its arguments and however its input and output end. On
# a terminal under a UTF-8 locale it shows the program's Windows-1252 as UTF-8; anywhere else the
# bytes are the program's own.
# Usage: node_launcher.sh RUNNER LAUNCHER MODULE REPLAY_PROFILE
#   RUNNER runs the replay tool, a module of the same build; LAUNCHER is the launcher in the source
#   tree, which finds what it shares with the page in shared/ beside its folder.
set -u
module=$3
replay=$4
source "$(dirname "$0")/common.sh"
use_runner "$1"
require_tool node
# The source's launcher, copied around MODULE as the npm package lays them out, so that the rows
# run the launcher as it is in the tree, not a build's copy of it.
launcher_dir=$(dirname "$2")
mkdir "$work/package"
cp -R "$launcher_dir" "$launcher_dir/../shared" "$work/package/"
cp "$module" "$work/package/quillmoor.wasm"
launcher=$work/package/$(basename "$launcher_dir")/$(basename "$2")
held_clock_host=$(dirname "$0")/held_clock.mjs

# The whole run of a second, as the replay tool prints it.
replay_of() { "${runner[@]}" "$replay" musl "$1" --framed </dev/null 2>/dev/null; }

# The epoch, 2026-12-21 12:00:00, the first second past 2^31 (2038-01-19 03:14:08), the first past
# 2^32 (2106-02-07 06:28:16, seed 0), musl's seed with the most topic draws, the first second whose
# nanoseconds are past 2^64, and the last second of a signed 64-bit time.
for seconds in 0 1797854400 2147483648 4294967296 4240408716 18446744074 9223372036854775807; do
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

# The launcher keeps only WASI's own warning off the screen: a warning of another kind, and another
# experimental warning raised while WASI is being loaded, still show.
node --input-type=module -e "
  const { runModule } = await import('$(realpath "$launcher")');
  process.emitWarning('a warning of the host');
  const running = runModule(await (await import('node:fs/promises')).readFile('$module'));
  process.emitWarning('Another feature is experimental', 'ExperimentalWarning');
  await running;
" </dev/null >/dev/null 2>"$work/err"
if grep -q 'a warning of the host' "$work/err" && grep -q 'Another feature is experimental' \
  "$work/err" && ! grep -q 'WASI' "$work/err"; then
  pass "other warnings are shown, experimental ones too, WASI's is not"
else
  fail "warnings" "standard error: $(head -c 300 "$work/err")"
fi

# With its output on a terminal (script's pty, which ends lines with CR LF) and its input piped, so
# that the terminal echoes nothing, at a second whose hero comes from Harjel\xE9. Each row: a name, the locale's variables, and the encoding
# that the terminal must show.
e_acute_second=1797854404
replay_of "$e_acute_second" >"$work/e_acute"
terminal_runs=(
  "a UTF-8 locale|LANG=C.UTF-8|UTF-8"
  "a Latin-1 locale|LANG=en_US.ISO-8859-1|WINDOWS-1252"
  "LC_ALL over LANG|LC_ALL=en_US.UTF-8 LANG=en_US.ISO-8859-1|UTF-8"
  "LC_ALL over LANG, the other way|LC_ALL=en_US.ISO-8859-1 LANG=C.UTF-8|WINDOWS-1252"
  "LC_CTYPE over LANG|LC_CTYPE=C.UTF-8 LANG=C|UTF-8"
  "an empty LC_ALL|LC_ALL= LANG=C.UTF-8|UTF-8"
)
if command -v script >/dev/null && command -v iconv >/dev/null; then
  host_command="node $(printf '%q ' "$held_clock_host" "$launcher" "$module" "$e_acute_second")"
  for row in "${terminal_runs[@]}"; do
    IFS='|' read -r name locale encoding <<<"$row"
    name="on a terminal, $name"
    timeout 20 script -qec "echo x | env $locale $host_command" \
      /dev/null </dev/null >"$work/terminal" 2>"$work/err"
    status=$?
    tr -d '\r' <"$work/terminal" >"$work/out"
    iconv -f WINDOWS-1252 -t "$encoding" "$work/e_acute" >"$work/expected"
    check_run "$name shows $encoding" "$status" "$work/expected"
  done
else
  echo "skipped the terminal rows: script (util-linux) or iconv is missing"
fi
# A non-blocking terminal stopped for half a second shows the whole run once, in the locale's
# encoding. One that hangs up at once, after a moment, or as Node exits (hang_up_at_exit.mjs, which
# holds the exit until it has) leaves the status 0, whether the launcher writes the terminal as
# UTF-8 or leaves it to Node's WASI. The C locale, which Python would coerce to UTF-8 for the
# launcher, is kept uncoerced.
paused_runs=(
  "the C locale|LC_ALL=C PYTHONCOERCECLOCALE=0|WINDOWS-1252"
  "a UTF-8 locale|LANG=C.UTF-8|UTF-8"
)
hang_ups=(
  "LANG=C.UTF-8|0" "LANG=C.UTF-8|300" "LANG=C.UTF-8|exit"
  "LC_ALL=C PYTHONCOERCECLOCALE=0|30" "LC_ALL=C PYTHONCOERCECLOCALE=0|300"
  "LC_ALL=C PYTHONCOERCECLOCALE=0|exit"
)
hang_up_at_exit=$(realpath "$(dirname "$0")/hang_up_at_exit.mjs")
if [ -n "$python" ]; then
  for row in "${paused_runs[@]}"; do
    IFS='|' read -r name locale encoding <<<"$row"
    iconv -f WINDOWS-1252 -t "$encoding" "$work/e_acute" >"$work/expected"
    # shellcheck disable=SC2086
    env $locale timeout 20 "${nonblocking[@]}" paused-terminal 500 -- node "$held_clock_host" \
      "$launcher" "$module" "$e_acute_second" <<<x >"$work/out" 2>"$work/err"
    check_run "a non-blocking terminal under $name stopped for 0.5 s shows $encoding" $? \
      "$work/expected"
  done
  for row in "${hang_ups[@]}"; do
    IFS='|' read -r locale when <<<"$row"
    if [ "$when" = exit ]; then
      # shellcheck disable=SC2086
      env $locale timeout 20 "${nonblocking[@]}" hung-up-terminal 10000 -- \
        node --import "$hang_up_at_exit" "$launcher" <<<x >/dev/null 2>"$work/err"
      check_run "a terminal under $locale that hangs up as Node exits" $?
    else
      # shellcheck disable=SC2086
      env $locale timeout 20 "${nonblocking[@]}" hung-up-terminal "$when" -- \
        node "$launcher" < <(sleep 0.6; echo x) >/dev/null 2>"$work/err"
      check_run "a terminal under $locale that hangs up after $when ms" $?
    fi
  done
else
  echo "skipped the non-blocking and hung-up terminal rows: python3 is missing"
fi

# Piped, under a UTF-8 locale, the bytes are the program's own.
LANG=C.UTF-8 LC_ALL=C.UTF-8 node "$held_clock_host" "$launcher" "$module" "$e_acute_second" \
  <<<x >"$work/out" 2>"$work/err"
check_run "piped, under a UTF-8 locale, the program's own bytes" $? "$work/e_acute"
finish
