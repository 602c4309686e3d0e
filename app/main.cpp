/*
 * Prepares the process and its streams before any output, because setvbuf must precede a stream's
 * first use, then runs the generator once.
 */
#include <cstdio>

#include "app/platform.hpp"
#include "app/run_generator.hpp"

int main() {
  quillmoor::protect_relocated_data();
  quillmoor::ignore_failing_write_signals();
  quillmoor::use_static_stream_buffers();
  quillmoor::use_windows_1252_console();
  quillmoor::DrawSource draws = quillmoor::runtime_draw_source();
  quillmoor::run_generator(quillmoor::Console{.out = stdout, .in = stdin}, draws);
  quillmoor::restore_console();
  return 0;
}
