#pragma once

#include <cstdio>
#include <string_view>

namespace quillmoor {

// The streams a run talks through: the program passes stdout and stdin, tests pass files whose
// bytes they read back.
struct Console {
  std::FILE* out;
  std::FILE* in;
};

// Writes the text and a line break, then flushes, so each line is seen as soon as it is made.
void print_line(std::FILE* out, std::string_view text);

// Writes the text without a line break and flushes, so the cursor waits right after it.
void print_prompt(std::FILE* out, std::string_view text);

// Reads up to the first character that is not a blank or a line break, or to the end of input.
void wait_for_character(std::FILE* in);

}  // namespace quillmoor
