#!/bin/sh
# Runs a Windows program under wine for the build and the tests of a cross-compiled tree. The
# first argument is the wine prefix to use: one per build tree, made on first use, under a lock
# so that tests started side by side do not each make one. Wine's own messages stay off the
# program's output.
# Usage: wine-run.sh PREFIX PROGRAM [ARGUMENT...]
set -e
WINEPREFIX=$1
shift
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# Wine 10's Wayland driver writes to the program's standard error when XDG_RUNTIME_DIR is unset or
# not a private folder, as in CI and under sudo; each prefix gets one of its own.
XDG_RUNTIME_DIR=$WINEPREFIX.runtime
export XDG_RUNTIME_DIR
mkdir -p "$(dirname "$WINEPREFIX")"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
wine=wine
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot --init >/dev/null 2>&1 </dev/null || true
      wineserver --wait >/dev/null 2>&1 || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
