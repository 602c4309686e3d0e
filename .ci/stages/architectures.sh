# A stage of .ci/run, which sources this file.

architectures=(arm64 armhf i386 ppc64el s390x riscv64)

# Each architecture's workflow builds with warnings as errors; the log is read for the linker's
# warnings too, which no compiler flag turns into errors.
stage_architectures() {
  local architecture log=$work/architecture.log
  for architecture in "${architectures[@]}"; do
    step "$architecture"
    cmake --workflow --preset "$architecture" 2>&1 | tee "$log"
    ! grep -F 'warning:' "$log" || fault "$architecture: the build printed warnings"
  done
}
