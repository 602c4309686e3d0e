/*
 * Checks how a raw generator value becomes a result from 1 to n, a sex or a table row. Each test
 * scripts the raw values and compares the outcome with a fixed expectation, including the extremes
 * of int.
 */
#include "common/roll.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string_view>

#include "scripted_draws.hpp"

namespace quillmoor {
namespace {

using testing::scripted_source;
using testing::ScriptedDraws;

TEST(roll_test, reduces_each_value_modulo_n_plus_one) {
  struct Case {
    int value;
    int n;
    int expected;
  };
  // 32767 with n 10 leaves 7 and gives 8. Negative values must still land in range: for -1 the
  // remainder counts as 9, giving 10, where the plain % operator would leave -1 and give 0.
  constexpr Case cases[] = {
      {0, 10, 1},       {9, 10, 10},        {10, 10, 1},     {32767, 10, 8},
      {INT_MAX, 10, 8}, {INT_MAX, 8, 8},    {INT_MAX, 6, 2}, {0, 1, 1},
      {INT_MAX, 1, 1},  {2147483646, 4, 3}, {-1, 10, 10},    {INT_MIN, 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "value " << c.value << ", n " << c.n);
    ScriptedDraws script{{c.value}};
    DrawSource draws = scripted_source(script);
    const int result = roll(draws, c.n);
    EXPECT_EQ(result, c.expected);
    EXPECT_GE(result, 1);
    EXPECT_LE(result, c.n);
  }
}

TEST(roll_test, sex_is_male_for_even_values_and_female_for_odd_ones) {
  struct Case {
    int value;
    Sex expected;
  };
  constexpr Case cases[] = {
      {0, Sex::male},         {1, Sex::female},        {2, Sex::male},
      {INT_MAX, Sex::female}, {2147483646, Sex::male},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ScriptedDraws script{{c.value}};
    DrawSource draws = scripted_source(script);
    EXPECT_EQ(draw_sex(draws), c.expected);
    EXPECT_EQ(script.used, 1U);
  }
}

// The rows differ in length, so a packed row cut at the wrong place would show.
constexpr auto ROWS = std::to_array<std::string_view>({"a", "bb", "three"});
constexpr auto PACKED_ROWS = pack<ROWS>();

TEST(roll_test, roll_row_selects_row_n_for_result_n) {
  // With three rows, the values 0, 1 and 2 select each row once, and 3 wraps round to the first.
  ScriptedDraws script{{0, 1, 2, 3}};
  DrawSource draws = scripted_source(script);
  EXPECT_EQ(roll_row(draws, PACKED_ROWS), "a");
  EXPECT_EQ(roll_row(draws, PACKED_ROWS), "bb");
  EXPECT_EQ(roll_row(draws, PACKED_ROWS), "three");
  EXPECT_EQ(roll_row(draws, PACKED_ROWS), "a");
}

}  // namespace
}  // namespace quillmoor
