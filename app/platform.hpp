#pragma once

#include "common/roll.hpp"

namespace quillmoor {

// The C runtime's generator: std::srand with the clock when seeded, then std::rand.
DrawSource runtime_draw_source();

// Makes the data that start-up relocated read-only, as the loader does for a dynamic program and
// glibc's start does for a static one; musl's static start leaves it writable. Elsewhere it does
// nothing.
void protect_relocated_data();

// A write that fails is ignored, also when the system reports it with a signal: a reader that
// has gone (SIGPIPE) or a file-size limit reached (SIGXFSZ) must not end the run. WASI has no
// signals, so there it does nothing.
void ignore_failing_write_signals();

// Gives the standard streams buffers of their own, so that the C library allocates no heap for
// them: a run then needs no more memory than it has when it starts.
void use_static_stream_buffers();

// On a Windows console, shows the single-byte text as Windows-1252 and puts the previous code
// page back on every way out: a normal return, Ctrl+C, Ctrl+Break or a closed console window.
// Elsewhere both do nothing.
void use_windows_1252_console();
void restore_console();

}  // namespace quillmoor
