// The library's precondition checks are turned on in this file whatever the build asks for, so
// that an out-of-range index reaches the program's failure handler in every build.
#ifndef _GLIBCXX_ASSERTIONS
#define _GLIBCXX_ASSERTIONS 1
#endif
// libc++ 18 and later name their checks by a hardening mode, and ship the assertion handler's
// header with it; older releases turn them on with _LIBCPP_ENABLE_ASSERTIONS.
#if __has_include(<__assertion_handler>)
#ifndef _LIBCPP_HARDENING_MODE
#define _LIBCPP_HARDENING_MODE _LIBCPP_HARDENING_MODE_DEBUG
#endif
#elif !defined(_LIBCPP_ENABLE_ASSERTIONS)
#define _LIBCPP_ENABLE_ASSERTIONS 1
#endif

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

// A failed check ends the process, which only a death test can watch; WASI has no processes to
// fork and no signals, so there the test is left out.
#ifdef GTEST_HAS_DEATH_TEST
#include <csignal>

namespace {

// The index is read through a volatile so that the compiler cannot see it out of range.
int read_past_the_end(std::array<int, 3>& values) {
  volatile std::size_t index = values.size();
  return values[index];
}

#if defined(_LIBCPP_HARDENING_MODE) && _LIBCPP_HARDENING_MODE != _LIBCPP_HARDENING_MODE_DEBUG
// A build that asks libc++ for its fast or extensive checks gets the library's handler for them,
// which traps without a word.
TEST(library_checks_test, out_of_range_index_ends_the_run) {
  std::array<int, 3> values{1, 2, 3};
  EXPECT_DEATH(static_cast<void>(read_past_the_end(values)), "");
}
#else
#if defined(_LIBCPP_VERSION)
constexpr const char* FAILED_CHECK = "out-of-bounds access";
#else
constexpr const char* FAILED_CHECK = "Assertion '__n < this->size\\(\\)' failed";
#endif

TEST(library_checks_test, out_of_range_index_names_the_check_and_aborts) {
  std::array<int, 3> values{1, 2, 3};
#ifdef _WIN32
  EXPECT_DEATH(static_cast<void>(read_past_the_end(values)), FAILED_CHECK);
#else
  EXPECT_EXIT(static_cast<void>(read_past_the_end(values)), testing::KilledBySignal(SIGABRT),
              FAILED_CHECK);
#endif
}
#endif

}  // namespace
#endif
