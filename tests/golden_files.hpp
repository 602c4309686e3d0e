#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::testing {

// Every byte of a file, read in binary mode; empty when the file can't be opened.
inline std::string read_file(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return bytes;
  }
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    bytes.push_back(static_cast<char>(c));
  }
  static_cast<void>(std::fclose(file));
  return bytes;
}

// The golden profiles are kept once, in tests/golden/: each whole output, NAME.txt, beside the
// generator values that give it, NAME.values.
inline std::string golden_path(std::string_view file_name) {
  return std::string(QUILLMOOR_GOLDEN_DIR) + "/" + std::string(file_name);
}

inline std::string golden_output(std::string_view name) {
  return read_file(golden_path(std::string(name) + ".txt"));
}

inline std::vector<int> golden_values(std::string_view name) {
  std::istringstream text(read_file(golden_path(std::string(name) + ".values")));
  std::vector<int> values;
  for (int value = 0; text >> value;) {
    values.push_back(value);
  }
  return values;
}

}  // namespace quillmoor::testing
