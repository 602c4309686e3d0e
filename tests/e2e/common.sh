# Shared by the end-to-end scripts: runs the program with a scripted generator and reports rows.
# Expects $program and $shim to be set.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Each golden profile in expected/ sits beside the generator values that give it; the unit tests
# of the run sequence read the same files.
golden_dir="$(dirname "${BASH_SOURCE[0]}")/expected"
values_of() { cat "$golden_dir/$1.values"; }

# A male Jack the Gambler with the scores 7, 3, 5, 9, 1.
JACK_THE_GAMBLER_VALUES=$(values_of jack_the_gambler)

# Runs the program with the given generator values and the rest of the arguments as its own; a
# run that does not end within the time limit counts as a hang. Sanitizer runtimes insist on
# coming first; the shim only replaces two C library functions.
scripted_run() {
  local values=$1
  shift
  LD_PRELOAD=$shim SCRIPTED_RAND_VALUES=$values ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0 \
    timeout 20 "$program" "$@"
}

pass() { echo "ok   $1"; }

fail() {
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}

# Judges one run from its exit status, $work/err and $work/out: status 0, nothing on standard
# error and, when an expected file is named, exactly its bytes.
check_run() {
  local name=$1 status=$2 expected=${3:-}
  if [ "$status" != 0 ]; then
    fail "$name" "exit status $status"
  elif [ -s "$work/err" ]; then
    fail "$name" "standard error: $(head -c 300 "$work/err")"
  elif [ -n "$expected" ] && ! cmp -s "$work/out" "$expected"; then
    fail "$name" "the output differs from $expected"
    diff <(od -c "$expected") <(od -c "$work/out") | head -20
  else
    pass "$name"
  fi
}

finish() { exit $((failures > 0)); }
