# Shared by the end-to-end scripts: runs the program with a scripted generator and reports rows.
# A script sets $program, and $shim where it scripts the generator; $runner holds the command that
# runs a program of the target (empty on the build machine), set by use_runner.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
runner=()

# Each golden profile in golden/ sits beside the generator values that give it; the unit tests
# of the run sequence read the same files.
golden_dir="$(dirname "${BASH_SOURCE[0]}")/../golden"
values_of() { cat "$golden_dir/$1.values"; }

# A male Jack the Gambler with the scores 7, 3, 5, 9, 1.
JACK_THE_GAMBLER_VALUES=$(values_of jack_the_gambler)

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

# Runs the program with the given generator values and the rest of the arguments as its own,
# started through the command in $launch_through when a caller sets one.
launch_through=()
scripted_run() {
  local values=$1
  shift
  with_scripted_rand "$values" "${launch_through[@]}" "${runner[@]}" "$program" "$@"
}

# The inputs that the fault tables name, written into $work.
write_fault_inputs() {
  printf 'x\n' >"$work/typed"
  printf ' \n\t\n   \n\r\n' >"$work/blanks"
  printf '   \n  \tq\n' >"$work/blanks_then_character"
  printf 'z' >"$work/character_without_line_break"
  # Every byte value sixteen times over, 4 KiB, made by the shell's own printf without a fork.
  local every_byte
  printf -v every_byte '\\%03o' {0..255}
  for _ in {1..16}; do printf "$every_byte"; done >"$work/binary"
}

# Sets the array args to the arguments that a fault row names; "many" gives the second argument's
# count of them.
fault_arguments() {
  local kind=$1 count=${2:-0}
  case $kind in
    help) args=(--help) ;;
    long) args=("$(head -c 10000 /dev/zero | tr '\0' a)") ;;
    many) mapfile -t args < <(seq "$count") ;;
    non_utf8) args=($'\xff\xfe') ;;
    *) args=() ;;
  esac
}

# Points standard input and output of the calling shell at what a fault row names: a file in
# $work, /dev/null, /dev/full or a closed stream. Called in a subshell, so that a closed stream
# stays closed for the program alone. An output kind it does not know is left to the caller.
redirect_streams() {
  local input=$1 output=$2
  case $input in
    devnull) exec </dev/null ;;
    closed) exec <&- ;;
    nonblocking_*) ;;
    *) exec <"$work/$input" ;;
  esac
  case $output in
    file) exec >"$work/out" ;;
    full) exec >/dev/full ;;
    closed) exec >&- ;;
  esac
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

# Types at a live prompt the way a person does, through a pipe that stays open: the prompt must
# be visible while the program waits, blanks and line breaks must keep it waiting, and the first
# other character must end it. The first argument names a command that starts the program; the
# second is how many tenths of a second the program may take to show its prompt.
check_prompt() {
  local start=$1 patience=${2:-50}
  local prompt="When finished, type a character and press enter to exit."
  mkfifo "$work/keyboard"
  "$start" <"$work/keyboard" >"$work/out" 2>"$work/err" &
  local pid=$!
  exec 3>"$work/keyboard"

  output_ends_with_prompt() { [ "$(tail -c ${#prompt} "$work/out")" = "$prompt" ]; }
  running() { kill -0 "$pid" 2>/dev/null; }
  wait_until() {
    for _ in $(seq "$patience"); do
      "$@" && return 0
      sleep 0.1
    done
    return 1
  }
  stopped() { ! running; }

  if wait_until output_ends_with_prompt; then
    pass "the prompt is written out before the read"
  else
    fail "the prompt is not visible while the program waits" "$(tail -c 100 "$work/out")"
  fi

  printf '  \n\n\t \n' >&3
  sleep 0.5
  if running && output_ends_with_prompt; then
    pass "blanks and line breaks keep it waiting"
  else
    fail "blanks and line breaks" "the program stopped waiting"
  fi

  printf 'k\n' >&3
  if wait_until stopped; then
    wait "$pid"
    local status=$?
    if [ "$status" -eq 0 ] && [ ! -s "$work/err" ]; then
      pass "a typed character ends the run"
    else
      fail "a typed character" "exit status $status, standard error: $(head -c 300 "$work/err")"
    fi
  else
    kill "$pid"
    fail "a typed character" "the program kept waiting"
  fi
  exec 3>&-
}

finish() { exit $((failures > 0)); }
