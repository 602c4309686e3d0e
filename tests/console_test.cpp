#include "common/console.hpp"

#include <gtest/gtest.h>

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

TEST(console_test, failing_writes_are_ignored) {
  std::FILE* read_only = std::tmpfile();
  ASSERT_NE(read_only, nullptr);
  std::FILE* reopened = std::freopen(nullptr, "r", read_only);
  if (reopened == nullptr) {
    GTEST_SKIP() << "this C library cannot reopen a temporary file read-only";
  }
  print_line(reopened, "lost");
  print_prompt(reopened, "lost too");
  EXPECT_TRUE(std::ferror(reopened) != 0);
  std::fclose(reopened);
}

}  // namespace
}  // namespace quillmoor
