declare_stage flag-sets "the source archive built and tested with Fedora's, Arch's and libc++'s flags" trixie/2
# Written for the toolchains of Debian 13, in whose chroot the debian-releases stage runs it.
needs[flag-sets]="$test_suite_needs clang libc++-dev libc++abi-dev googletest"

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

# Builds the source archive, unpacked, with one set of flags, and runs every test.
# Usage: check_flag_set ARCHIVE NAME CC CXX CFLAGS CXXFLAGS LDFLAGS [CONFIGURE_OPTION...]
check_flag_set() {
  local archive=$1 name=$2 cc=$3 cxx=$4 cflags=$5 cxxflags=$6 ldflags=$7
  shift 7
  step "$name"
  local tree=$work/flag-sets/$name
  rm -rf "$tree"
  mkdir -p "$tree"
  tar -xzf "$archive" -C "$tree" --strip-components=1
  (
    cd "$tree"
    # Each set is written over several lines; the compilers take it on one.
    export CC=$cc CXX=$cxx CFLAGS=${cflags//$'\n'/ } CXXFLAGS=${cxxflags//$'\n'/ }
    export LDFLAGS=${ldflags//$'\n'/ }
    quietly cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=None "$@"
    quietly cmake --build build
    ctest --test-dir build --output-on-failure --parallel 4 >"$tree/test.log" 2>&1 ||
      { tail -n 60 "$tree/test.log" >&2; fault "$name: the tests failed"; }
    grep -E 'tests passed|library_checks_test|build\.needed_libraries +\.' "$tree/test.log"
    local handler=""
    [[ "$CXXFLAGS" != *_GLIBCXX_ASSERTIONS* ]] || handler='std::__glibcxx_assert_fail'
    [[ "$CXXFLAGS" != *_LIBCPP_HARDENING_MODE_DEBUG* ]] || handler='std::__1::__libcpp_verbose_abort'
    [ -z "$handler" ] || check_library_handler "$name" build/quillmoor "$handler"
  )
}

stage_flag-sets() {
  local archive
  archive=$(make_source_archive)
  check_flag_set "$archive" fedora-gcc gcc g++ "$fedora_cflags" "$fedora_cflags" "$fedora_ldflags"
  check_flag_set "$archive" fedora-clang clang clang++ "$fedora_cflags" "$fedora_cflags" \
    "$fedora_ldflags"
  check_flag_set "$archive" arch-gcc gcc g++ "$arch_cflags" "$arch_cflags -Wp,-D_GLIBCXX_ASSERTIONS" \
    "$arch_ldflags"
  check_flag_set "$archive" arch-clang clang clang++ "$arch_cflags" \
    "$arch_cflags -Wp,-D_GLIBCXX_ASSERTIONS" "$arch_ldflags"
  # GoogleTest is built against the same C++ library as the tests. The extensive mode traps at a
  # failed check; the debug mode reports it through the handler that the program carries.
  local mode
  for mode in extensive debug; do
    check_flag_set "$archive" "libc++-$mode" clang clang++ "$libcxx_cflags" \
      "$libcxx_cflags -stdlib=libc++ -D_LIBCPP_HARDENING_MODE=_LIBCPP_HARDENING_MODE_${mode^^}" \
      -stdlib=libc++ -DQUILLMOOR_GOOGLETEST_SOURCE_DIR=/usr/src/googletest
  done
}
