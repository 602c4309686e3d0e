#pragma once

#include <cstdint>

#include "common/roll.hpp"

namespace quillmoor {

// The current calendar time in whole seconds.
std::int64_t current_calendar_seconds();

// The C runtime's generator: std::srand with the clock when seeded, then std::rand.
DrawSource runtime_draw_source();

// A reader that has gone away must not end the run with SIGPIPE.
void ignore_broken_pipe();

// What the console showed before the run, so that it can be put back.
struct ConsoleCodePage {
  unsigned int previous;
  bool changed;
};

// On a Windows console, shows the single-byte text as Windows-1252; elsewhere does nothing.
ConsoleCodePage use_windows_1252_console();
void restore_console(ConsoleCodePage saved);

}  // namespace quillmoor
