# Shared by the benchmarks: a work folder with a typed character to give each run, and the median
# wall-clock time of a command. The scripts that source it set -euo pipefail.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'x\n' >"$work/input"

# The median wall-clock time, in milliseconds, of many runs of a command given the typed character.
# Usage: median_ms COMMAND RUNS WARMUP
median_ms() {
  hyperfine --style none --warmup "$3" --runs "$2" --export-json "$work/timing.json" \
    "$1 < $work/input" >/dev/null 2>&1
  python3 -c 'import json,sys; print("%.3f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' \
    "$work/timing.json"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
