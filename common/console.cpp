#include "common/console.hpp"

namespace quillmoor {
namespace {

// Nothing is reported when a write fails: the run carries on and still ends normally.
void write_text(std::FILE* out, std::string_view text) {
  static_cast<void>(std::fwrite(text.data(), 1, text.size(), out));
}

// The same characters that a formatted read skips in the classic locale.
bool is_blank_or_line_break(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

void print_line(std::FILE* out, std::string_view text) {
  write_text(out, text);
  write_text(out, "\n");
  static_cast<void>(std::fflush(out));
}

void print_prompt(std::FILE* out, std::string_view text) {
  write_text(out, text);
  static_cast<void>(std::fflush(out));
}

void wait_for_character(std::FILE* in) {
  int c = std::fgetc(in);
  while (c != EOF && is_blank_or_line_break(c)) {
    c = std::fgetc(in);
  }
}

}  // namespace quillmoor
