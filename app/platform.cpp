#include "app/platform.hpp"

#include <csignal>
#include <cstdlib>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillmoor {
namespace {

// Truncating to the seed's width keeps two runs in the same second on the same profile.
void seed_from_clock(void* /*state*/) {
  std::srand(static_cast<unsigned int>(current_calendar_seconds()));
}

int next_runtime_value(void* /*state*/) { return std::rand(); }

}  // namespace

std::int64_t current_calendar_seconds() {
#ifdef _WIN32
  return _time64(nullptr);
#else
  return static_cast<std::int64_t>(std::time(nullptr));
#endif
}

DrawSource runtime_draw_source() {
  return DrawSource{seed_from_clock, next_runtime_value, nullptr};
}

void ignore_broken_pipe() {
#ifdef SIGPIPE
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
}

#ifdef _WIN32
constexpr unsigned int WINDOWS_1252 = 1252;

ConsoleCodePage use_windows_1252_console() {
  DWORD mode = 0;
  // A redirected stream gets the bytes unchanged; only a real console needs its code page set.
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0) {
    return ConsoleCodePage{0, false};
  }
  const unsigned int previous = GetConsoleOutputCP();
  if (previous == WINDOWS_1252 || SetConsoleOutputCP(WINDOWS_1252) == 0) {
    return ConsoleCodePage{previous, false};
  }
  return ConsoleCodePage{previous, true};
}

void restore_console(ConsoleCodePage saved) {
  if (saved.changed) {
    static_cast<void>(SetConsoleOutputCP(saved.previous));
  }
}
#else
ConsoleCodePage use_windows_1252_console() { return ConsoleCodePage{0, false}; }

void restore_console(ConsoleCodePage /*saved*/) {}
#endif

}  // namespace quillmoor
