# Every Debian architecture of the cross toolchain's table, one per line: its name, its compilers'
# triplet and the release whose cross compiler CI builds it with; with a release given, only the
# rows of that release.
# Usage: architecture_rows [RELEASE]
architecture_rows() {
  sed -En 's/^ +"([a-z0-9]+) +([a-z0-9_-]+) +[a-z0-9_]+ +[a-z0-9_]+ +[^ ]+ +([a-z]+)"\)?$/\1 \2 \3/p' \
    cmake/toolchains/linux-cross.cmake | awk -v release="${1:-}" 'release == "" || $3 == release'
}

# This machine for the rows of its own release, and each other release that a row names.
architecture_places() {
  architecture_rows | awk -v host="$this_release" '{ print ($3 == host ? "host" : $3) }' |
    awk '!seen[$0]++' | tr '\n' ' '
}

# shellcheck disable=SC2046 # The places are words.
declare_stage architectures \
  "every Debian architecture cross-built, warning-free, and tested under qemu, each on the release that its row names" \
  $(architecture_places)

needs_architectures() {
  echo "$test_suite_needs googletest qemu-user qemu-user-static:qemu-aarch64-static"
  architecture_rows "$1" | awk '{ printf "g++-%s ", $2 }'
}

stage_architectures() {
  local architecture triplet release presets
  presets=$(cmake --workflow --list-presets)
  while read -r architecture triplet release; do
    grep -q "^ *\"$architecture\"" <<<"$presets" ||
      fault "$architecture has no workflow preset: add a configure, build, test and workflow" \
        "preset \"$architecture\" to CMakePresets.json, each inheriting as its neighbours do"
    if [ "$release" != "$this_release" ]; then
      echo "$architecture ($triplet): not built here; CI builds it on $release, which carries g++-$triplet"
      continue
    fi
    step "$architecture ($triplet)"
    warning_free_workflow "$architecture"
  done < <(architecture_rows)
}
