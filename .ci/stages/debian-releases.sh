needs[debian-releases]="debootstrap util-linux"

# The releases after the machine's own and the stages that run in each, read as a CI matrix is
# read: one row per release, the release first. Each release gets a chroot of its own that holds
# the needs of its stages alone. Groups parted by | run side by side, each in a copy of the tree
# of its own, so that Debian 13's longer row takes no longer than unstable's. Debian 13 also
# builds for Windows on both C runtimes (Debian 12 has no cross compiler for the Universal C
# Runtime) under its wine 10, and with the distributions' flags for its toolchains.
release_matrix=(
  "trixie | readme dev clang sanitize install packages distribution | flag-sets windows"
  "sid    | readme dev clang sanitize install packages distribution"
)

# The release of a row, and its groups of stages one per line.
release_of() { awk -F'|' '{ gsub(/ /, "", $1); print $1 }' <<<"$1"; }
groups_of() { cut -d'|' -f2- <<<"$1" | tr '|' '\n'; }

# The chroot of one release, made once, with the needs of every stage of its row.
make_release_chroot() {
  local row=$1 suite
  suite=$(release_of "$row")
  local -a stages_here packages
  read -r -a stages_here <<<"$(groups_of "$row" | tr '\n' ' ')"
  mapfile -t packages < <(needs_of "${stages_here[@]}" | sed 's/:.*//')
  make_chroot "$suite" "$work/releases/$suite" "${packages[@]}"
}

# Starts making the chroots in the background, so that their downloads overlap the stages that
# run before this one; the stage waits for them, and makes any that isn't there.
declare -A chroot_job=()
prepare_debian_releases() {
  mkdir -p "$work/releases"
  local row
  for row in "${release_matrix[@]}"; do
    make_release_chroot "$row" >"$work/releases/$(release_of "$row").chroot.out" 2>&1 &
    chroot_job[$(release_of "$row")]=$!
  done
}

# One release: its chroot, and its groups of stages run there side by side with .ci/run itself,
# each in a copy of the tree of its own, with a log that is shown in turn.
check_release() {
  local row=$1 suite root
  suite=$(release_of "$row")
  root=$work/releases/$suite
  make_release_chroot "$row"
  in_chroot "$root" sh -c 'grep -E "^(PRETTY_NAME)=" /etc/os-release; g++ --version | head -n 1
    clang --version | head -n 1; cmake --version | head -n 1'
  local number=0 group status=0
  local -a group_jobs=() stages_here
  while read -r group; do
    number=$((number + 1))
    read -r -a stages_here <<<"$group"
    copy_tree "$root/src/quillmoor-$number"
    in_chroot "$root" bash -c 'cd "$1" && shift && bash .ci/run --installed "$@"' bash \
      "/src/quillmoor-$number" "${stages_here[@]}" >"$root.group-$number.out" 2>&1 &
    group_jobs+=($!)
  done < <(groups_of "$row")
  for number in "${!group_jobs[@]}"; do
    wait "${group_jobs[$number]}" || status=1
    cat "$root.group-$((number + 1)).out"
  done
  return "$status"
}

# The releases run side by side, each with a log of its own that is shown when it ends.
stage_debian-releases() {
  mkdir -p "$work/releases"
  local row suite failed=()
  # A chroot made in the background is complete once its job ends; make_chroot keeps it.
  for suite in "${!chroot_job[@]}"; do
    if ! wait "${chroot_job[$suite]}"; then
      cat "$work/releases/$suite.chroot.out" >&2
      fault "the $suite chroot could not be made"
    fi
  done
  local -A job
  for row in "${release_matrix[@]}"; do
    suite=$(release_of "$row")
    check_release "$row" >"$work/releases/$suite.out" 2>&1 &
    job[$suite]=$!
  done
  for row in "${release_matrix[@]}"; do
    suite=$(release_of "$row")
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
