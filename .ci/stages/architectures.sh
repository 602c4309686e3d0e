# Every Debian architecture of the cross toolchain's table: its name and its compilers' triplet.
architecture_rows() {
  sed -En 's/^ +"([a-z0-9]+) +([a-z0-9_-]+) +[a-z0-9_]+ +[a-z0-9_]+ +[^ ]+"\)?$/\1 \2/p' \
    cmake/toolchains/linux-cross.cmake
}

needs[architectures]="$test_suite_needs googletest qemu-user qemu-user-static:qemu-aarch64-static
  $(architecture_rows | awk '{ printf "g++-%s ", $2 }')"

# Each architecture's workflow builds with warnings as errors; the log is read for the linker's
# warnings too, which no compiler flag turns into errors.
stage_architectures() {
  local architecture triplet log=$work/architecture.log
  while read -r architecture triplet; do
    step "$architecture ($triplet)"
    cmake --workflow --preset "$architecture" 2>&1 | tee "$log"
    ! grep -F 'warning:' "$log" || fault "$architecture: the build printed warnings"
  done < <(architecture_rows)
}
