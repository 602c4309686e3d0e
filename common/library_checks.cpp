// The C++ library checks its own preconditions (an index within an array's bounds, and the like)
// in every build that asks for it: Fedora's and Arch's flags, GCC's -fhardened, newer libstdc++
// in unoptimised builds, libc++'s hardening modes. The handler that reports a failed check lives
// in the C++ runtime, which the program does not link, so the program carries its own. It does
// what the library's handler does: it names the failed check on standard error, then aborts.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
// Any of the library's headers defines the macros that tell which library this is.
#include <array>

#if defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE >= 12
// Older libstdc++ reports a failed check with an inline function of its own headers.
namespace std {
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl58-cpp): the name the library calls.
void __glibcxx_assert_fail(const char* file, int line, const char* function,
                           const char* condition) noexcept {
  if (file != nullptr && function != nullptr && condition != nullptr) {
    static_cast<void>(std::fprintf(stderr, "%s:%d: %s: Assertion '%s' failed.\n", file, line,
                                   function, condition));
  } else if (function != nullptr) {
    static_cast<void>(std::fprintf(stderr, "%s: Undefined behavior detected.\n", function));
  }
  std::abort();
}
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 150000
// libc++ documents this handler as one that a program may replace. It lives in the library's ABI
// namespace (std::__1), which the library's own macros open, and its noexcept varies between
// releases, so the definition takes the declaration's.
_LIBCPP_BEGIN_NAMESPACE_STD
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl58-cpp,cert-dcl50-cpp): as declared.
void __libcpp_verbose_abort(const char* format,
                            ...) noexcept(noexcept(__libcpp_verbose_abort(""))) {
  std::va_list arguments;
  va_start(arguments, format);
  static_cast<void>(std::vfprintf(stderr, format, arguments));
  va_end(arguments);
  std::abort();
}
_LIBCPP_END_NAMESPACE_STD
#endif
