declare_stage linker-options "a linker option reaches only the linkers that take it" host
# A compiler driver whose linker refuses -z, as Apple's does, standing in for a toolchain that
# this machine doesn't have.
make_driver_without_z() {
  local folder=$1 compiler
  mkdir -p "$folder"
  for compiler in gcc g++; do
    cat >"$folder/$compiler" <<DRIVER
#!/bin/sh
for argument in "\$@"; do
  case \$argument in
  -Wl,-z,*) echo "ld: unknown option: \${argument#-Wl,}" >&2 && exit 1 ;;
  esac
done
exec $(command -v "$compiler") "\$@"
DRIVER
    chmod +x "$folder/$compiler"
  done
}

# The -z options that the program's link takes, from ninja's own list of the link's commands.
link_z_options() {
  ninja -C "$1" -t commands quillmoor | tail -n 1 | grep -o -e '-Wl,-z,[a-z]*' | sort -u || true
}

stage_linker-options() {
  local normal=$work/linker-options/normal refusing=$work/linker-options/refusing
  local driver=$work/linker-options/driver
  make_driver_without_z "$driver"
  quietly cmake -S . -B "$normal" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  quietly cmake -S . -B "$refusing" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_C_COMPILER="$driver/gcc" -DCMAKE_CXX_COMPILER="$driver/g++"
  local taken refused
  taken=$(link_z_options "$normal")
  refused=$(link_z_options "$refusing")
  echo "a linker that takes -z gets: $(tr '\n' ' ' <<<"$taken")"
  [ "$taken" = $'-Wl,-z,now\n-Wl,-z,relro' ] || fault "the program's link lacks -z relro or -z now"
  [ -z "$refused" ] || fault "a linker that refuses -z is given: $refused"
  quietly cmake --build "$refusing"
  echo "a linker that refuses -z is given none, and the program links"
}
