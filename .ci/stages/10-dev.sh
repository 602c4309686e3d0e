declare_stage dev "the test suite under g++, warnings as errors" host trixie sid
needs[dev]="$test_suite_needs"

# The flag sets build with the library's checks on under Debian 13's toolchains; this is the
# machine's own g++, whose libstdc++ reports a failed check through the same handler.
stage_dev() {
  cmake --workflow --preset dev
  step "the program with libstdc++'s checks on"
  local build=$work/dev-library-checks
  CXXFLAGS=-D_GLIBCXX_ASSERTIONS quietly cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  quietly cmake --build "$build" --target quillmoor
  check_library_handler dev "$build/quillmoor" 'std::__glibcxx_assert_fail'
}
