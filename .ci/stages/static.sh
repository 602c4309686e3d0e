needs[static]="$test_suite_needs googletest npm:npm qemu-user qemu-user-static:qemu-aarch64-static"

# The static presets, one per target, each with its archive.
static_presets=(static static-arm64)

# Each static workflow builds with warnings as errors and runs its tests, natively or under qemu;
# then a second clone in another folder builds the same archives byte for byte. zig compiles the
# C library's own start files once per target, and they warn of their own; only the project's
# warnings count.
stage_static() {
  tools/install-zig.sh
  local preset log=$work/static.log
  for preset in "${static_presets[@]}"; do
    step "$preset"
    cmake --workflow --preset "$preset" 2>&1 | tee "$log"
    ! grep -F 'warning:' "$log" | grep -v '/lib/libc/musl/' ||
      fault "$preset: the build printed warnings"
    only "build/$preset/quillmoor-+([0-9.])-*-linux-musl.tar.gz"
  done

  step "the archives again, from a clone in another folder"
  local second=$work/static-second
  copy_tree "$second"
  (
    cd "$second"
    for preset in "${static_presets[@]}"; do
      quietly cmake --preset "$preset"
      quietly cmake --build --preset "$preset" --target quillmoor
      quietly cpack --preset "$preset"
    done
  )
  for preset in "${static_presets[@]}"; do
    (cd "$second/build/$preset" && sha256sum -c "$OLDPWD"/build/"$preset"/*-linux-musl.tar.gz.sha256)
  done
}
