#!/usr/bin/env bash
# Measures a whole run of the WebAssembly module under Node's launcher against the same launcher
# running the plain C floor (bench/floor.c) built for WASI the same way: the median wall-clock time
# of many runs, from Node's start to its exit, and the modules' sizes. It prints figures and never
# fails on them. Needs the zig that tools/install-zig.sh installs, Node and hyperfine.
# Usage: bench/web-startup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset web >/dev/null
cmake --build --preset web --target quillmoor startup_floor >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'x\n' >"$work/input"
# The launcher runs the quillmoor.wasm beside it, so each module gets a folder and a launcher of
# its own.
mkdir "$work/program" "$work/floor"
cp build/web/quillmoor.mjs "$work/program/"
cp build/web/quillmoor.mjs "$work/floor/"
cp build/web/quillmoor.wasm "$work/program/quillmoor.wasm"
cp build/web/startup_floor.wasm "$work/floor/quillmoor.wasm"

median_ms() {
  hyperfine --style none --warmup 10 --runs 100 --export-json "$work/timing.json" \
    "node $1/quillmoor.mjs < $work/input" >/dev/null 2>&1
  node -e 'const r = require(process.argv[1]).results[0]; console.log((r.median * 1000).toFixed(2))' \
    "$work/timing.json"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

program_ms=$(median_ms "$work/program")
floor_ms=$(median_ms "$work/floor")
program_bytes=$(wc -c <"$work/program/quillmoor.wasm")
floor_bytes=$(wc -c <"$work/floor/quillmoor.wasm")

printf '%-28s %14s %14s %8s\n' "" quillmoor "C floor" ratio
printf '%-28s %14s %14s %8s\n' "module (bytes)" "$program_bytes" "$floor_bytes" \
  "$(ratio "$program_bytes" "$floor_bytes")"
printf '%-28s %14s %14s %8s\n' "wall clock, median (ms)" "$program_ms" "$floor_ms" \
  "$(ratio "$program_ms" "$floor_ms")"
