#!/usr/bin/env bash
# Measures one whole run of the program against the floor of a plain C program that does the same
# work: instructions from exec to exit, peak resident memory and wall-clock time. It prints
# figures and never fails on them. Needs valgrind, hyperfine and /usr/bin/time.
# Usage: bench/startup.sh [--static] [BUILD_DIR]
#   --static  the static program on musl against the floor built the same way, static and on
#             musl, with the static preset's toolchain (tools/install-zig.sh installs it)
set -euo pipefail
cd "$(dirname "$0")/.."
configure=()
build=build/bench
if [ "${1:-}" = --static ]; then
  configure=(-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/zig.cmake -DQUILLMOOR_ZIG_TARGET=x86_64-linux-musl
    -DQUILLMOOR_STATIC_PROGRAM=ON -DQUILLMOOR_C_LIBRARY=musl)
  build=build/bench-static
  shift
fi
build=${1:-$build}

# The floor is the CMake target that the resource-limit test runs too, built with the program's
# own flags.
cmake --no-warn-unused-cli -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${configure[@]}" \
  >/dev/null
cmake --build "$build" --target quillmoor startup_floor >/dev/null

source bench/common.sh

instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$1" <"$work/input" \
    >/dev/null 2>&1
  awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.out"
}

peak_memory() {
  local runs=()
  for _ in 1 2 3 4 5; do
    runs+=("$( { /usr/bin/time -f %M "$1" <"$work/input" >/dev/null; } 2>&1 | tail -n 1)")
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p
}


program="$build/quillmoor"
floor="$build/startup_floor"
program_ir=$(instructions "$program")
floor_ir=$(instructions "$floor")
program_kb=$(peak_memory "$program")
floor_kb=$(peak_memory "$floor")
program_ms=$(median_ms "$program" 300 20)
floor_ms=$(median_ms "$floor" 300 20)

printf '%-28s %14s %14s %8s\n' "" quillmoor "C floor" ratio
printf '%-28s %14s %14s %8s\n' "instructions (callgrind)" "$program_ir" "$floor_ir" \
  "$(ratio "$program_ir" "$floor_ir")"
printf '%-28s %14s %14s %8s\n' "peak resident memory (KiB)" "$program_kb" "$floor_kb" \
  "$(ratio "$program_kb" "$floor_kb")"
printf '%-28s %14s %14s %8s\n' "wall clock, median (ms)" "$program_ms" "$floor_ms" \
  "$(ratio "$program_ms" "$floor_ms")"
