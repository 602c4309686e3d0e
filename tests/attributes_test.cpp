/*
 * Checks how five drawn scores are brought to a total between 15 and 35. Scripted draws fix the
 * rolls, first in chosen cases that show which scores move, then in all 100,000 combinations,
 * where the bounds and the final total are tested.
 */
#include "generation/attributes.hpp"

#include <gtest/gtest.h>

#include <array>

#include "scripted_draws.hpp"

namespace quillmoor {
namespace {

using testing::scripted_source;
using testing::ScriptedDraws;
using testing::values_for_rolls;

using Scores = std::array<int, ATTRIBUTE_COUNT>;

Scores scores_of(const Attributes& attributes) {
  return {attributes.strength, attributes.speed, attributes.toughness, attributes.intellect,
          attributes.charisma};
}

TEST(attributes_test, holds_the_total_by_moving_the_earliest_scores_first) {
  struct Case {
    const char* label;
    Scores drawn;
    Scores expected;
  };
  // Five nines make 45, ten too many: strength gives 8 and stops at 1, then speed gives the other
  // 2 and ends at 7. With 10, 1, 1, 1, 1 the total is one short, and as strength is full, speed
  // takes the point.
  const Case cases[] = {
      {"total 11 is raised through strength", {3, 2, 2, 2, 2}, {7, 2, 2, 2, 2}},
      {"strength at 10 passes the rest to speed", {10, 1, 1, 1, 1}, {10, 2, 1, 1, 1}},
      {"all ones", {1, 1, 1, 1, 1}, {10, 2, 1, 1, 1}},
      {"total 45 is lowered through strength then speed", {9, 9, 9, 9, 9}, {1, 7, 9, 9, 9}},
      {"total 40 is lowered through strength", {10, 10, 10, 5, 5}, {5, 10, 10, 5, 5}},
      {"all tens", {10, 10, 10, 10, 10}, {1, 4, 10, 10, 10}},
      {"exactly 15 stays", {1, 1, 1, 2, 10}, {1, 1, 1, 2, 10}},
      {"exactly 35 stays", {10, 10, 10, 4, 1}, {10, 10, 10, 4, 1}},
      {"total 14 with strength low", {1, 1, 10, 1, 1}, {2, 1, 10, 1, 1}},
      {"total 36 with strength at 1", {1, 10, 10, 10, 5}, {1, 9, 10, 10, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedDraws script{values_for_rolls(c.drawn)};
    DrawSource draws = scripted_source(script);
    Attributes attributes;
    roll_attributes(draws, attributes);
    EXPECT_EQ(scores_of(attributes), c.expected);
    // Five draws used shows that the adjustment takes none of its own, which keeps the later draws
    // of a seed in place.
    EXPECT_EQ(script.used, ATTRIBUTE_COUNT);
  }
}

TEST(attributes_test, every_drawn_combination_ends_inside_the_bounds) {
  // Every one of the 10^5 draws, with the raw values spread over a large range.
  for (int code = 0; code < 100000; ++code) {
    ScriptedDraws script;
    int drawn_total = 0;
    // Reads the code as five decimal digits, the lowest first, each standing for a roll one
    // higher. Code 37 gives the rolls 8, 4, 1, 1 and 1.
    for (int digits = code, i = 0; i < 5; ++i, digits /= 10) {
      // Adding a multiple of 10 varies the raw value but keeps its remainder, so the roll is still
      // the digit plus 1.
      script.values.push_back(digits % 10 + 10 * (code % 3000));
      drawn_total += digits % 10 + 1;
    }
    DrawSource draws = scripted_source(script);
    Attributes attributes;
    roll_attributes(draws, attributes);
    int total = 0;
    for (const int score : scores_of(attributes)) {
      ASSERT_GE(score, SCORE_MIN) << code;
      ASSERT_LE(score, SCORE_MAX) << code;
      total += score;
    }
    // The drawn total held to the bounds: 5 must become 15, 50 must become 35, and 20 must stay
    // 20.
    const int expected_total = drawn_total < TOTAL_MIN   ? TOTAL_MIN
                               : drawn_total > TOTAL_MAX ? TOTAL_MAX
                                                         : drawn_total;
    ASSERT_EQ(total, expected_total) << code;
  }
}

}  // namespace
}  // namespace quillmoor
