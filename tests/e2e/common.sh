# Shared by the end-to-end scripts: runs the program with a scripted generator and reports rows.
# A script sets $program, and $shim where it scripts the generator; $runner holds the command that
# runs a program of the target (empty on the build machine), set by use_runner.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
runner=()
# No locale of the caller's reaches a script: a row that depends on one names it.
unset "${!LC_@}" LANG

# Each golden profile in golden/ sits beside the generator values that give it; the unit tests
# of the run sequence read the same files.
golden_dir="$(dirname "${BASH_SOURCE[0]}")/../golden"
values_of() { cat "$golden_dir/$1.values"; }

# The README's sample run, a male character with the scores 7, 3, 5, 9, 1.
SAMPLE_VALUES=$(values_of sample)

# Takes the runner as CMake passes it, a ;-separated command, possibly empty.
use_runner() { IFS=';' read -r -a runner <<<"$1"; }

# Skips the whole script, with the reason, when a tool it needs is missing.
require_tool() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}

# Runs the program with the given generator values and the rest of the arguments as its own.
scripted_run() {
  local values=$1
  shift
  with_scripted_rand "$values" "${runner[@]}" "$program" "$@"
}

# Runs a command with the scripted generator handing out the given values; a run that does not
# end within the time limit counts as a hang. Under an emulator only the program of the target
# may load the stand-in, so the emulator passes it on (qemu's QEMU_SET_ENV).
with_scripted_rand() {
  local values=$1
  shift
  if [ "${#runner[@]}" -gt 0 ]; then
    QEMU_SET_ENV=LD_PRELOAD=$shim SCRIPTED_RAND_VALUES=$values timeout 20 "$@"
  else
    LD_PRELOAD=$shim SCRIPTED_RAND_VALUES=$values timeout 20 "$@"
  fi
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
# The system's Python, where there is one: a wrapper such as pyenv's would start a shell of its own
# on the program's standard error. Started in the C locale, Python coerces it to C.UTF-8 and hands
# that to what it starts (PEP 538), unless LC_ALL is set or PYTHONCOERCECLOCALE=0.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3 || true)
nonblocking=("$python" "$(dirname "${BASH_SOURCE[0]}")/nonblocking.py")
