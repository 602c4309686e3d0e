declare_stage debian-releases "the later Debian releases, each in a chroot of its own, with the stages that declare them" host
needs[debian-releases]="debootstrap util-linux"

# The releases after the machine's own and the stages that run in each, read from the places that
# the stages declare, as a CI matrix is read: one row per release, the release first, then its
# groups of stages parted by |. Each release gets a chroot of its own that holds the needs of its
# stages alone. The groups run side by side, each in a copy of the tree of its own, so that
# Debian 13's longer row takes no longer than unstable's.
release_matrix() {
  local stage place group
  for stage in "${stages[@]}"; do
    for place in ${runs_on[$stage]}; do
      [ "$place" != host ] || continue
      group=1
      [[ "$place" != */* ]] || group=${place#*/}
      echo "${place%%/*} $group $stage"
    done
  done | awk '
    !($1 in groups) { releases[++count] = $1 }
    { groups[$1]; row[$1, $2] = row[$1, $2] " " $3; if ($2 > last[$1]) last[$1] = $2 }
    END {
      for (i = 1; i <= count; i++) {
        line = releases[i]
        for (g = 1; g <= last[releases[i]]; g++) line = line " |" row[releases[i], g]
        print line
      }
    }'
}

# The release of a row, and its groups of stages one per line.
release_of() { awk -F'|' '{ gsub(/ /, "", $1); print $1 }' <<<"$1"; }
groups_of() { cut -d'|' -f2- <<<"$1" | tr '|' '\n'; }

# The chroot of one release, made once, with the needs of every stage of its row.
make_release_chroot() {
  local row=$1 suite
  suite=$(release_of "$row")
  local -a stages_here packages
  read -r -a stages_here <<<"$(groups_of "$row" | tr '\n' ' ')"
  mapfile -t packages < <(release=$suite needs_of "${stages_here[@]}" | sed 's/:.*//')
  make_chroot "$suite" "$work/releases/$suite" "${packages[@]}"
}

# Starts making the chroots in the background, so that their downloads overlap the stages that
# run before this one; the stage waits for them, and makes any that isn't there.
declare -A chroot_job=()
prepare_debian_releases() {
  mkdir -p "$work/releases"
  local row
  while read -r row; do
    make_release_chroot "$row" </dev/null >"$work/releases/$(release_of "$row").chroot.out" 2>&1 &
    chroot_job[$(release_of "$row")]=$!
  done < <(release_matrix)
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
    in_chroot "$root" env QUILLMOOR_CI_RELEASE="$suite" bash -c \
      'cd "$1" && shift && bash .ci/run --installed "$@"' bash "/src/quillmoor-$number" \
      "${stages_here[@]}" >"$root.group-$number.out" 2>&1 &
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
  while read -r row; do
    suite=$(release_of "$row")
    check_release "$row" </dev/null >"$work/releases/$suite.out" 2>&1 &
    job[$suite]=$!
  done < <(release_matrix)
  while read -r row; do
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
  done < <(release_matrix)
  [ "${#failed[@]}" = 0 ] || fault "failed in the chroots of: ${failed[*]}"
}
