#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quillmoor::testing {

// Windows' C runtime names its temporary files from a short sequence in one folder, and test
// programs running side by side can reach for the same name; the one that loses gets no file, so
// it asks again. WASI has no tmpfile: there each file is made, exclusively, in the folder that the
// build names and taken out of it at once, so that it is gone when it is closed.
inline std::FILE* open_temporary_file() {
  constexpr int ATTEMPTS = 1000;
  std::FILE* file = nullptr;
  for (int attempt = 0; file == nullptr && attempt < ATTEMPTS; ++attempt) {
#ifdef __wasi__
    static unsigned long next = static_cast<unsigned long>(std::time(nullptr));
    const std::string path =
        std::string(QUILLMOOR_TEMPORARY_DIR) + "/captured-" + std::to_string(next++);
    file = std::fopen(path.c_str(), "w+bx");
    if (file != nullptr) {
      static_cast<void>(std::remove(path.c_str()));
    }
#else
    file = std::tmpfile();
#endif
  }
  return file;
}

// A temporary file that stands in for a stream; its bytes are read back exactly as written. A
// temporary file is in binary mode on every platform, so a line break is one byte on Windows too.
struct CapturedFile {
  std::FILE* file = open_temporary_file();

  CapturedFile() = default;
  explicit CapturedFile(std::string_view contents) {
    static_cast<void>(std::fwrite(contents.data(), 1, contents.size(), file));
    std::rewind(file);
  }
  CapturedFile(const CapturedFile&) = delete;
  CapturedFile& operator=(const CapturedFile&) = delete;
  ~CapturedFile() { static_cast<void>(std::fclose(file)); }

  // Every byte from the start of the file. On Windows the program writes through the stream; on
  // other systems it writes to the descriptor itself, so the bytes are read from there without
  // moving the offset that the next write goes to.
  std::string contents() const {
    std::string bytes;
#ifdef _WIN32
    const long end = std::ftell(file);
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
      bytes.push_back(static_cast<char>(c));
    }
    std::fseek(file, end, SEEK_SET);
#else
    static_cast<void>(std::fflush(file));
    char block[4096];
    for (off_t offset = 0;;) {
      const ssize_t got = pread(fileno(file), block, sizeof block, offset);
      if (got <= 0) {
        break;
      }
      bytes.append(block, static_cast<std::size_t>(got));
      offset += got;
    }
#endif
    return bytes;
  }

  long position() const { return std::ftell(file); }
};

}  // namespace quillmoor::testing
