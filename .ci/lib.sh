# Helpers that the stages share.

# The Debian release that this machine runs, by its code name. In a release's chroot it is the
# name that the debian-releases stage gives it, since unstable's os-release names the release
# that comes next rather than sid.
this_release=${QUILLMOOR_CI_RELEASE:-$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")}

step() { printf '\n== %s\n' "$*"; }

# Fails the stage with a message; a bare test under set -e would fail without one.
fault() {
  echo "$*" >&2
  return 1
}

# Runs a command with its output kept in the work folder, shown only when the command fails.
quietly() {
  local log=$work/quiet.log
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    fault "failed: $*"
  fi
}

# What the test suite needs to run every test rather than skip one: faketime for the held clock,
# luit and script (bsdutils) for the menu launcher, prlimit (util-linux) for the limits, python3
# for the non-blocking descriptors, objdump (binutils) for the libraries the program needs.
test_suite_needs="libgtest-dev faketime @luit bsdutils util-linux python3 binutils"

# The package that gives the luit command, as the .deb's dependency takes it: Debian 12's
# x11-utils ships it, and its luit package Breaks that x11-utils, which chromium needs, so
# installing either would remove the other.
# Usage: needs_luit RELEASE
needs_luit() {
  if [ "$1" = bookworm ]; then echo x11-utils:luit; else echo luit; fi
}

# zig compiles its C libraries' sources (musl, wasi-libc) once per target, and they warn of their
# own.
zig_libc_sources=/lib/libc/

# Runs a workflow preset, which builds with warnings as errors, and reads its log for the linker's
# warnings too, which no compiler flag turns into errors. Warnings from files whose path has
# IGNORED, a toolchain's own sources, don't count.
# Usage: warning_free_workflow PRESET [IGNORED]
warning_free_workflow() {
  local log=$work/workflow.log warnings
  cmake --workflow --preset "$1" 2>&1 | tee "$log"
  warnings=$(grep -F 'warning:' "$log" || true)
  [ -z "${2:-}" ] || warnings=$(grep -vF "$2" <<<"$warnings" || true)
  [ -z "$warnings" ] || fault "$1: the build printed warnings"
}

# The checks that the flags turn on are in the program, with the handler that it carries.
# Usage: check_library_handler NAME PROGRAM HANDLER
check_library_handler() {
  # Read whole: grep -q stops at its match, and nm, cut short, would fail the pipeline.
  local symbols
  symbols=$(nm -C "$2")
  grep -qE " [Tt] ${3}\(" <<<"$symbols" ||
    fault "$1: the program makes none of the library's checks"
  echo "the program makes the library's checks and reports a failed one itself"
}

# The release's source archive, made from the tree by the package preset; prints its path.
make_source_archive() {
  quietly cmake --preset package
  quietly cmake --build --preset package --target quillmoor_source_archive
  only 'build/package/quillmoor-+([0-9.]).tar.gz'
}

# The one file that a glob names, or a fault.
only() {
  local pattern=$1
  local -a found
  mapfile -t found < <(compgen -G "$pattern" || true)
  [ "${#found[@]}" = 1 ] || fault "expected one file for $pattern, found ${#found[@]}: ${found[*]}"
  echo "${found[0]}"
}

# A copy of the tree as git sees it, with its history, in a folder of its own.
copy_tree() {
  local copy=$1
  rm -rf "$copy"
  mkdir -p "$copy"
  git ls-files -z --cached --others --exclude-standard | tar -c --null -T - | tar -x -C "$copy"
  cp -a .git "$copy/"
}

# The project has no public home page, so its menu metadata names none, and appstream 1.0 and
# later warn of that (url-homepage-missing), which appstream 0.16 doesn't know. Runs appstreamcli
# and fails on anything it reports but that one warning.
validate_metadata() {
  local report status=0 faults
  report=$(appstreamcli "$@" 2>&1) || status=$?
  echo "$report"
  faults=$(grep -E '^ *[EW]: ' <<<"$report" | grep -v ': url-homepage-missing$' || true)
  [ -z "$faults" ] || fault "appstreamcli $*: $faults"
  [ "$status" = 0 ] || grep -q '^ *W: .*: url-homepage-missing$' <<<"$report" ||
    fault "appstreamcli $* failed"
}
