/*
 * Checks the path from a score to its printed line in three stages: the band of a score, the line
 * for a band and sex, and the whole report. Expected lines are read from the description tables by
 * hand-written band numbers, so rewording a line does not break a test, while a shifted band or a
 * swapped column does.
 */
#include "report/attribute_descriptions.hpp"

#include <gtest/gtest.h>

#include <string>

#include "captured_console.hpp"
#include "common/table.hpp"

namespace quillmoor {
namespace {

using testing::CapturedFile;

TEST(attribute_descriptions_test, band_edges) {
  struct Case {
    int score;
    int band;
  };
  // Lists both scores of each band and one score beyond each end, 0 and 11, which must fall into
  // the end bands.
  constexpr Case cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2},  {5, 3}, {6, 3},
                            {7, 4}, {8, 4}, {9, 5}, {10, 5}, {0, 1}, {11, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(band_of(c.score), c.band);
  }
}

// Each case names the band that the score falls in; the line is that band's row of the score's
// table, in the column of the sex.
TEST(attribute_descriptions_test, lines_follow_band_and_sex) {
  struct Case {
    Attribute which;
    int score;
    int band;
  };
  constexpr Case cases[] = {
      {Attribute::strength, 2, 1},  {Attribute::strength, 3, 2},  {Attribute::strength, 10, 5},
      {Attribute::speed, 4, 2},     {Attribute::speed, 5, 3},     {Attribute::speed, 9, 5},
      {Attribute::toughness, 1, 1}, {Attribute::toughness, 6, 3}, {Attribute::toughness, 7, 4},
      {Attribute::intellect, 8, 4}, {Attribute::intellect, 9, 5}, {Attribute::charisma, 1, 1},
      {Attribute::charisma, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.which) << " at " << c.score);
    // Reads the unpacked table directly, so the flattening and packing behind describe_attribute
    // are checked against their source.
    const Description& row = DESCRIPTIONS[static_cast<std::size_t>(c.which)][row_index(c.band)];
    EXPECT_EQ(describe_attribute(c.which, c.score, Sex::male), row.male);
    EXPECT_EQ(describe_attribute(c.which, c.score, Sex::female), row.female);
  }
}

TEST(attribute_descriptions_test, report_prints_background_then_five_lines_in_order) {
  CapturedFile out;
  const Attributes attributes{
      .strength = 7, .speed = 3, .toughness = 5, .intellect = 9, .charisma = 1};
  // The bands of 7, 3, 5, 9 and 1, in attribute order. All five differ, so lines printed in the
  // wrong order cannot pass by selecting the same row number.
  constexpr int BANDS[] = {4, 2, 3, 5, 1};
  // The text has a line break inside it and a space at its end. Both must come through unchanged,
  // with one newline added after them.
  const std::string_view background =
      "Owen the Humble is a master of death. \nHis hometown is Juku. ";
  print_report(out.file, background, Sex::male, attributes);
  std::string expected = std::string(background) + "\n";
  for (std::size_t index = 0; index < ATTRIBUTE_COUNT; ++index) {
    expected.append(DESCRIPTIONS[index][row_index(BANDS[index])].male).append("\n");
  }
  EXPECT_EQ(out.contents(), expected);
}

}  // namespace
}  // namespace quillmoor
