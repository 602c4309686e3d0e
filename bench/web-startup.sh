#!/usr/bin/env bash
# Measures a whole run of the WebAssembly module under Node's launcher against the same launcher
# running the plain C floor (bench/floor.c) built for WASI the same way: the median wall-clock time
# of many runs, from Node's start to its exit, and the modules' sizes. It prints figures and never
# fails on them. Needs the zig that tools/install-zig.sh installs, Node, hyperfine and python3.
# Usage: bench/web-startup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset web >/dev/null
cmake --build --preset web --target quillmoor startup_floor >/dev/null

source bench/common.sh
# The launcher runs the quillmoor.wasm a folder above its own, as the package lays them out, so
# each module gets a copy of that layout.
for copy in program floor; do
  mkdir "$work/$copy"
  cp -r build/web/node build/web/shared "$work/$copy/"
done
cp build/web/quillmoor.wasm "$work/program/quillmoor.wasm"
cp build/web/startup_floor.wasm "$work/floor/quillmoor.wasm"

program_ms=$(median_ms "node $work/program/node/quillmoor.mjs" 100 10)
floor_ms=$(median_ms "node $work/floor/node/quillmoor.mjs" 100 10)
program_bytes=$(wc -c <"$work/program/quillmoor.wasm")
floor_bytes=$(wc -c <"$work/floor/quillmoor.wasm")

printf '%-28s %14s %14s %8s\n' "" quillmoor "C floor" ratio
printf '%-28s %14s %14s %8s\n' "module (bytes)" "$program_bytes" "$floor_bytes" \
  "$(ratio "$program_bytes" "$floor_bytes")"
printf '%-28s %14s %14s %8s\n' "wall clock, median (ms)" "$program_ms" "$floor_ms" \
  "$(ratio "$program_ms" "$floor_ms")"
