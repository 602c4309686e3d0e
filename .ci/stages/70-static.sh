declare_stage static "the static programs on musl for x86_64 and aarch64, their tests and archives; macOS built" host
needs[static]="$test_suite_needs googletest npm:npm qemu-user qemu-user-static:qemu-aarch64-static"

# The static presets, one per target, each with its archive, and the macOS builds, which can't
# run here and are only built.
static_presets=(static static-arm64)
macos_presets=(macos macos-arm64)


# Each static workflow builds with warnings as errors and runs its tests, natively or under qemu;
# then a second clone in another folder builds the same archives byte for byte.
stage_static() {
  tools/install-zig.sh
  local preset
  for preset in "${static_presets[@]}"; do
    step "$preset"
    warning_free_workflow "$preset" "$zig_libc_sources"
    only "build/$preset/quillmoor-+([0-9.])-*-linux-musl.tar.gz"
  done
  for preset in "${macos_presets[@]}"; do
    step "$preset: built, not run"
    warning_free_workflow "$preset" "$zig_libc_sources"
    file "build/$preset/quillmoor"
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
