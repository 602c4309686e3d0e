# A stage of .ci/run, which sources this file. The debian-releases stage runs it in the Debian 13
# chroot, whose toolchains the flag sets are written for.

# Distributions' own default flags, as their package builds pass them.
fedora_cflags="-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall
  -Werror=format-security -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS
  -fstack-protector-strong -m64 -march=x86-64 -mtune=generic -fasynchronous-unwind-tables
  -fstack-clash-protection -fcf-protection -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer"
fedora_ldflags="-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -Wl,--build-id=sha1 -flto=auto"
arch_cflags="-march=x86-64 -mtune=generic -O2 -pipe -fno-plt -fexceptions -Wp,-D_FORTIFY_SOURCE=3
  -Wformat -Werror=format-security -fstack-clash-protection -fcf-protection
  -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer -flto=auto"
arch_ldflags="-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now
  -Wl,-z,pack-relative-relocs -flto=auto"
libcxx_cflags="-O2 -g -fstack-protector-strong -Wp,-D_FORTIFY_SOURCE=2"
arch_cxxflags="$arch_cflags -Wp,-D_GLIBCXX_ASSERTIONS"
libcxx_cxxflags="$libcxx_cflags -stdlib=libc++
  -D_LIBCPP_HARDENING_MODE=_LIBCPP_HARDENING_MODE_EXTENSIVE"
libcxx_ldflags="-stdlib=libc++"
# GoogleTest is built against the same C++ library as the tests.
libcxx_configure="-DQUILLMOOR_GOOGLETEST_SOURCE_DIR=/usr/src/googletest"

# name, C compiler, C++ compiler, CFLAGS, CXXFLAGS, LDFLAGS, more configure options: each a
# variable's name, or - for none.
flag_sets=(
  "fedora-gcc   gcc   g++     fedora_cflags fedora_cflags             fedora_ldflags -"
  "fedora-clang clang clang++ fedora_cflags fedora_cflags             fedora_ldflags -"
  "arch-gcc     gcc   g++     arch_cflags   arch_cxxflags             arch_ldflags   -"
  "arch-clang   clang clang++ arch_cflags   arch_cxxflags             arch_ldflags   -"
  "libc++       clang clang++ libcxx_cflags libcxx_cxxflags           libcxx_ldflags libcxx_configure"
)

# The value of a variable named in a row, on one line, or nothing for -.
row_value() {
  [ "$1" != - ] || return 0
  local -a words
  read -r -d '' -a words <<<"${!1}" || true
  echo "${words[*]}"
}

stage_flag-sets() {
  quietly cmake --preset package
  quietly cmake --build --preset package --target quillmoor_source_archive
  local archive row name cc cxx cflags cxxflags ldflags configure
  archive=$(only 'build/package/quillmoor-+([0-9.]).tar.gz')
  for row in "${flag_sets[@]}"; do
    read -r name cc cxx cflags cxxflags ldflags configure <<<"$row"
    step "$name"
    local tree=$work/flag-sets/$name
    rm -rf "$tree"
    mkdir -p "$tree"
    tar -xzf "$archive" -C "$tree" --strip-components=1
    local -a options
    read -r -a options <<<"$(row_value "$configure")"
    (
      cd "$tree"
      export CC=$cc CXX=$cxx CFLAGS=$(row_value "$cflags") CXXFLAGS=$(row_value "$cxxflags")
      export LDFLAGS=$(row_value "$ldflags")
      quietly cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=None "${options[@]}"
      quietly cmake --build build
      ctest --test-dir build --output-on-failure --parallel 4 >"$tree/test.log" 2>&1 ||
        { tail -n 60 "$tree/test.log" >&2; fault "$name: the tests failed"; }
      grep -E 'tests passed|library_checks_test|build\.needed_libraries +\.' "$tree/test.log"
      # The checks that the flags turn on are in the program, with the handler that it carries.
      if [[ "$CXXFLAGS" == *_GLIBCXX_ASSERTIONS* ]]; then
        nm -C build/quillmoor | grep -qE ' [Tt] std::__glibcxx_assert_fail' ||
          fault "$name: the program makes none of the library's checks"
        echo "the program makes the library's checks and reports a failed one itself"
      fi
    )
  done
}
