/*
 * Checks that pieces appended to a fixed array join in order and that whatever exceeds the
 * capacity is dropped, at run time and at compile time alike.
 */
#include "common/fixed_text.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace quillmoor {
namespace {

TEST(fixed_text_test, appends_parts_in_order) {
  FixedText<16> text;
  EXPECT_EQ(view_of(text), "");
  append(text, "Rogue");
  append(text, "");
  append(text, " Tom");
  EXPECT_EQ(view_of(text), "Rogue Tom");
}

// The bytes after the text stand in for whatever the driver keeps next to it.
TEST(fixed_text_test, never_writes_past_its_array) {
  struct Guarded {
    FixedText<4> text;
    std::array<char, 8> after;
  };
  struct Case {
    std::string_view first;
    std::string_view second;
    std::string_view expected;
  };
  // With room for four, the rows fill the text exactly, append to a full one, cross the limit in
  // the second append (only "cd" of "cdefgh" fits after "ab") and cross it in the first.
  const Case cases[] = {
      {"abcd", "", "abcd"},
      {"abcd", "e", "abcd"},
      {"ab", "cdefgh", "abcd"},
      {"abcdefgh", "ij", "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    Guarded guarded{};
    guarded.after.fill('#');
    append(guarded.text, c.first);
    append(guarded.text, c.second);
    EXPECT_EQ(view_of(guarded.text), c.expected);
    EXPECT_EQ(std::string_view(guarded.after.data(), guarded.after.size()), "########");
  }
}

TEST(fixed_text_test, works_at_compile_time) {
  // Six characters and five make eleven, so a capacity of nine keeps just " Ja" of the second
  // part.
  constexpr auto text = [] {
    FixedText<9> t;
    append(t, "Humble");
    append(t, " Jane");
    return t;
  }();
  static_assert(view_of(text) == "Humble Ja");
}

}  // namespace
}  // namespace quillmoor
