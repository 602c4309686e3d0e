#include "common/console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "captured_console.hpp"

namespace quillmoor {
namespace {

using testing::CapturedFile;

TEST(console_test, print_line_ends_with_one_line_break_and_keeps_bytes_unchanged) {
  CapturedFile out;
  print_line(out.file, "Harjel\xE9");
  print_line(out.file, "");
  print_line(out.file, "ends in a blank ");
  EXPECT_EQ(out.contents(), "Harjel\xE9\n\nends in a blank \n");
}

// Tests that the prompt stays on the cursor's line.
TEST(console_test, prompt_has_no_line_break) {
  CapturedFile out;
  print_prompt(out.file, "type a character: ");
  EXPECT_EQ(out.contents(), "type a character: ");
}

// Tests that writes to a stream that refuses them are dropped without a fault; a file opened for
// reading refuses them on every platform.
TEST(console_test, failing_writes_are_ignored) {
  const std::string path = std::string(QUILLMOOR_GOLDEN_DIR) + "/jack_the_gambler.txt";
  std::FILE* read_only = std::fopen(path.c_str(), "rb");
  ASSERT_NE(read_only, nullptr) << path;
  print_line(read_only, "lost");
  print_prompt(read_only, "lost too");
  EXPECT_TRUE(std::ferror(read_only) != 0);
  static_cast<void>(std::fclose(read_only));
}

}  // namespace
}  // namespace quillmoor
