#include "app/platform.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// WASI has no signals: a failing write is only ever an error code there.
#ifndef __wasi__
#include <csignal>
#endif
#ifdef _WIN32
#include <windows.h>
#endif
#ifdef QUILLMOOR_STATIC_PROGRAM
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#endif

namespace quillmoor {
namespace {

// The current calendar time in whole seconds.
std::int64_t current_calendar_seconds() {
#ifdef _WIN32
  return _time64(nullptr);
#else
  return static_cast<std::int64_t>(std::time(nullptr));
#endif
}

// Truncating to the seed's width keeps two runs in the same second on the same profile.
void seed_from_clock(void* /*state*/) {
  std::srand(static_cast<unsigned int>(current_calendar_seconds()));
}

int next_runtime_value(void* /*state*/) { return std::rand(); }

// Every line is flushed as soon as it is written, so the output buffer only has to hold the
// longest line, the background paragraph, to write it in one go. The input is read for one
// character.
constexpr std::size_t OUTPUT_BUFFER_SIZE = 512;
constexpr std::size_t INPUT_BUFFER_SIZE = 64;
std::array<char, OUTPUT_BUFFER_SIZE> output_buffer;
std::array<char, INPUT_BUFFER_SIZE> input_buffer;

}  // namespace

void use_static_stream_buffers() {
  static_cast<void>(std::setvbuf(stdout, output_buffer.data(), _IOFBF, output_buffer.size()));
  static_cast<void>(std::setvbuf(stdin, input_buffer.data(), _IOFBF, input_buffer.size()));
}

DrawSource runtime_draw_source() {
  return DrawSource{.seed = seed_from_clock, .next_value = next_runtime_value, .state = nullptr};
}

#ifdef QUILLMOOR_STATIC_PROGRAM
// A static program's headers are where the kernel mapped them (AT_PHDR), and the program lies
// below them by their own address in its image. The protected span ends on the last whole page,
// as the loader's does, since the rest of that page is writable data.
void protect_relocated_data() {
  const auto* const headers = reinterpret_cast<const ElfW(Phdr)*>(getauxval(AT_PHDR));
  const std::size_t count = getauxval(AT_PHNUM);
  const std::uintptr_t page_mask = ~(static_cast<std::uintptr_t>(getauxval(AT_PAGESZ)) - 1);
  std::uintptr_t base = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (headers[i].p_type == PT_PHDR) {
      base = reinterpret_cast<std::uintptr_t>(headers) - headers[i].p_vaddr;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (headers[i].p_type != PT_GNU_RELRO) {
      continue;
    }
    const std::uintptr_t start = (base + headers[i].p_vaddr) & page_mask;
    const std::uintptr_t end = (base + headers[i].p_vaddr + headers[i].p_memsz) & page_mask;
    if (end > start) {
      // NOLINTNEXTLINE(performance-no-int-to-ptr): the address is the segment's, from its header.
      static_cast<void>(mprotect(reinterpret_cast<void*>(start), end - start, PROT_READ));
    }
  }
}
#else
void protect_relocated_data() {}
#endif

void ignore_failing_write_signals() {
#if defined(SIGPIPE) && !defined(__wasi__)
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
#if defined(SIGXFSZ) && !defined(__wasi__)
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
#endif
}

#ifdef _WIN32
namespace {

constexpr UINT WINDOWS_1252 = 1252;

// Written once before the control handler is installed and only read after that.
UINT code_page_to_restore = 0;

// Runs on a thread of its own when the user interrupts the run or closes the console. It puts
// the code page back and returns FALSE, so that the default handling still ends the process.
BOOL WINAPI restore_on_console_event(DWORD /*event*/) {
  if (code_page_to_restore != 0) {
    static_cast<void>(SetConsoleOutputCP(code_page_to_restore));
  }
  return FALSE;
}

}  // namespace

void use_windows_1252_console() {
  DWORD mode = 0;
  // A redirected stream gets the bytes unchanged; only a real console needs its code page set.
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0) {
    return;
  }
  const UINT previous = GetConsoleOutputCP();
  if (previous == WINDOWS_1252) {
    return;
  }
  code_page_to_restore = previous;
  // Without the handler the code page is still put back on a normal return.
  static_cast<void>(SetConsoleCtrlHandler(restore_on_console_event, TRUE));
  if (SetConsoleOutputCP(WINDOWS_1252) == 0) {
    static_cast<void>(SetConsoleCtrlHandler(restore_on_console_event, FALSE));
    code_page_to_restore = 0;
  }
}

void restore_console() {
  if (code_page_to_restore != 0) {
    static_cast<void>(SetConsoleOutputCP(code_page_to_restore));
    static_cast<void>(SetConsoleCtrlHandler(restore_on_console_event, FALSE));
  }
}
#else
void use_windows_1252_console() {}

void restore_console() {}
#endif

}  // namespace quillmoor
