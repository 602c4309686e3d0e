# A stage of .ci/run, which sources this file.

# The releases after the machine's own, each checked in a chroot of its own that holds only the
# build and test needs of the stages run there.
releases=(trixie sid)
release_packages=(cmake ninja-build g++ clang clang-tidy libgtest-dev googletest python3 faketime
  luit file binutils util-linux bsdutils dpkg-dev blhc devscripts git lintian rpm rpmlint
  desktop-file-utils appstream)
# Debian 13 also builds for Windows on both C runtimes (Debian 12 has no cross compiler for the
# Universal C Runtime) and runs them under its wine 10.
declare -A release_extra_packages=(
  [trixie]="libc++-dev libc++abi-dev g++-mingw-w64-x86-64 g++-mingw-w64-ucrt64 wine wine64
    python3-pefile"
  [sid]=""
)
# The stages that run in each release; the README's test command is the dev stage. Groups parted
# by | run side by side, each in a copy of the tree of its own, so that Debian 13's longer list
# takes no longer than unstable's.
declare -A release_stages=(
  [trixie]="dev clang sanitize install packages distribution | flag-sets windows"
  [sid]="dev clang sanitize install packages distribution"
)

# The README's run command, answered with a typed character.
run_as_readme_says() {
  local output
  output=$(cmake --workflow --preset release >/dev/null && printf 'x\n' | ./build/release/quillmoor)
  grep -qx 'Character generated.' <<<"$output" || fault "the README's run command printed: $output"
  echo "the README's run command prints a profile and ends on a typed character"
}

# The chroot of one release, made once.
make_release_chroot() {
  local suite=$1
  local -a extra
  read -r -d '' -a extra <<<"${release_extra_packages[$suite]}" || true
  make_chroot "$suite" "$work/releases/$suite" "${release_packages[@]}" "${extra[@]}"
}

# Starts making the chroots in the background, so that their downloads overlap the stages that
# run before this one; the stage waits for them, and makes any that isn't there.
declare -A chroot_job=()
prepare_debian_releases() {
  mkdir -p "$work/releases"
  local suite
  for suite in "${releases[@]}"; do
    make_release_chroot "$suite" >"$work/releases/$suite.chroot.out" 2>&1 &
    chroot_job[$suite]=$!
  done
}

# One group of a release's stages, in a copy of the tree of its own; the first group also runs
# the README's run command.
check_release_group() {
  local root=$1 number=$2
  shift 2
  local tree=/src/quillmoor-$number
  copy_tree "$root$tree"
  in_chroot "$root" bash -c 'cd "$1" && source .ci/lib.sh && source .ci/stages/debian-releases.sh &&
    if [ "$2" = 1 ]; then run_as_readme_says; fi && shift 2 && bash .ci/run --installed "$@"' \
    bash "$tree" "$number" "$@"
}

# One release: its chroot, and its groups of stages run there side by side with its tools, each
# with a log that is shown in turn.
check_release() {
  local suite=$1 root=$work/releases/$1
  make_release_chroot "$suite"
  in_chroot "$root" sh -c 'grep -E "^(PRETTY_NAME)=" /etc/os-release; g++ --version | head -n 1
    clang --version | head -n 1; cmake --version | head -n 1'
  local -a groups stages_here
  IFS='|' read -r -a groups <<<"${release_stages[$suite]}"
  local number=0 group status=0
  local -a group_jobs=()
  for group in "${groups[@]}"; do
    number=$((number + 1))
    read -r -a stages_here <<<"$group"
    check_release_group "$root" "$number" "${stages_here[@]}" >"$root.group-$number.out" 2>&1 &
    group_jobs+=($!)
  done
  for number in "${!group_jobs[@]}"; do
    wait "${group_jobs[$number]}" || status=1
    cat "$root.group-$((number + 1)).out"
  done
  return "$status"
}

# The releases run side by side, each with a log of its own that is shown when it ends.
stage_debian-releases() {
  mkdir -p "$work/releases"
  local suite failed=()
  # A chroot made in the background is complete once its job ends; make_chroot keeps it.
  for suite in "${releases[@]}"; do
    if [ -n "${chroot_job[$suite]:-}" ] && ! wait "${chroot_job[$suite]}"; then
      cat "$work/releases/$suite.chroot.out" >&2
      fault "the $suite chroot could not be made"
    fi
  done
  local -A job
  for suite in "${releases[@]}"; do
    check_release "$suite" >"$work/releases/$suite.out" 2>&1 &
    job[$suite]=$!
  done
  for suite in "${releases[@]}"; do
    if wait "${job[$suite]}"; then
      step "$suite passed"
      grep -E -e '^(PRETTY_NAME=|g\+\+|Debian clang|cmake version|== )' \
        -e 'tests passed|^the README' "$work/releases/$suite.out"
    else
      step "$suite FAILED"
      tail -n 80 "$work/releases/$suite.out"
      failed+=("$suite")
    fi
  done
  [ "${#failed[@]}" = 0 ] || fault "failed in the chroots of: ${failed[*]}"
}
