#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quillmoor::testing {

// A temporary file that stands in for a stream; its bytes are read back exactly as written. A
// temporary file is in binary mode on every platform, so a line break is one byte on Windows too.
struct CapturedFile {
  std::FILE* file = std::tmpfile();

  CapturedFile() = default;
  explicit CapturedFile(std::string_view contents) {
    static_cast<void>(std::fwrite(contents.data(), 1, contents.size(), file));
    std::rewind(file);
  }
  CapturedFile(const CapturedFile&) = delete;
  CapturedFile& operator=(const CapturedFile&) = delete;
  ~CapturedFile() { static_cast<void>(std::fclose(file)); }

  std::string contents() const {
    const long end = std::ftell(file);
    std::rewind(file);
    std::string bytes;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
      bytes.push_back(static_cast<char>(c));
    }
    std::fseek(file, end, SEEK_SET);
    return bytes;
  }

  long position() const { return std::ftell(file); }
};

}  // namespace quillmoor::testing
