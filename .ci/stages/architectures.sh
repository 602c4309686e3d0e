# Every Debian architecture of the cross toolchain's table: its name and its compilers' triplet.
architecture_rows() {
  sed -En 's/^ +"([a-z0-9]+) +([a-z0-9_-]+) +[a-z0-9_]+ +[a-z0-9_]+ +[^ ]+"\)?$/\1 \2/p' \
    cmake/toolchains/linux-cross.cmake
}

needs[architectures]="$test_suite_needs googletest qemu-user qemu-user-static:qemu-aarch64-static
  $(architecture_rows | awk '{ printf "g++-%s ", $2 }')"

stage_architectures() {
  local architecture triplet
  while read -r architecture triplet; do
    step "$architecture ($triplet)"
    warning_free_workflow "$architecture"
  done < <(architecture_rows)
}
