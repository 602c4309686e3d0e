#!/usr/bin/env bash
# Measures the page's start in Chromium and Firefox (bench/page-startup.mjs says how), after
# building the page, the site, the same page around the C floor's module, and the replay tool
# that gives the held second's text, RUNS times (1 unless given), with each ratio's median over
# the runs. It prints figures and never fails on them. Needs what the page's tests need: the web
# preset's tools, chromium or firefox-esr, and npm ci.
# Usage: bench/page-startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset web >/dev/null
cmake --build --preset web --target quillmoor_page quillmoor_site startup_floor_page replay_profile \
  >/dev/null
node bench/page-startup.mjs "${1:-1}" build/web/quillmoor.html build/web/bench/floor.html build/web/site \
  build/web/tests/replay_profile.wasm node cmake/toolchains/wasi-run.mjs
