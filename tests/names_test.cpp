#include "generation/names.hpp"

#include <gtest/gtest.h>

#include "scripted_draws.hpp"

namespace quillmoor {
namespace {

using testing::scripted_source;
using testing::ScriptedDraws;
using testing::values_for_rolls;

std::string full_name_for(std::initializer_list<int> rolls, Sex sex) {
  ScriptedDraws script{values_for_rolls(rolls)};
  DrawSource draws = scripted_source(script);
  std::string name(view_of(build_full_name(draws, sex)));
  EXPECT_EQ(script.used, 3U) << "a full name takes exactly three draws";
  return name;
}

TEST(names_test, draws_order_then_first_name_then_title) {
  struct Case {
    std::initializer_list<int> rolls;
    Sex sex;
    const char* expected;
  };
  const Case cases[] = {
      {{6, 2, 9}, Sex::female, "Humble Karen"},
      {{1, 6, 5}, Sex::male, "Maurice the Benevolent Ruler"},
      {{10, 1, 10}, Sex::male, "Rogue Tom"},
      {{5, 1, 5}, Sex::female, "Sarah the Benevolent Ruler"},
      {{6, 6, 6}, Sex::female, "Lone Warrior Alice"},
      {{7, 5, 9}, Sex::female, "Humble Jane"},
      {{8, 1, 1}, Sex::male, "Bloodthirtsy Tom"},
      {{9, 2, 3}, Sex::female, "Red-eyed Pirate Karen"},
      {{2, 2, 2}, Sex::male, "Jack the Gambler"},
      {{3, 3, 4}, Sex::female, "Ruby the Bearer of Hope"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(full_name_for(c.rolls, c.sex), c.expected);
  }
}

TEST(names_test, order_splits_the_ten_results_five_and_five) {
  for (int order_roll = 1; order_roll <= 10; ++order_roll) {
    SCOPED_TRACE(order_roll);
    const std::string name = full_name_for({order_roll, 2, 2}, Sex::male);
    EXPECT_EQ(name, order_roll <= 5 ? "Jack the Gambler" : "Gambler Jack");
  }
}

TEST(names_test, first_name_column_follows_the_sex) {
  constexpr const char* male[] = {"Tom", "Jack", "Owen", "Chris", "David", "Maurice"};
  constexpr const char* female[] = {"Sarah", "Karen", "Ruby", "Jenny", "Jane", "Alice"};
  for (int row = 1; row <= 6; ++row) {
    SCOPED_TRACE(row);
    ScriptedDraws script{values_for_rolls({row, row, row})};
    DrawSource draws = scripted_source(script);
    EXPECT_EQ(pick_first_name(draws, Sex::male), male[row - 1]);
    EXPECT_EQ(pick_first_name(draws, Sex::female), female[row - 1]);
    EXPECT_EQ(pick_first_name(draws, static_cast<Sex>('X')), female[row - 1]);
  }
}

TEST(names_test, titles_are_the_same_for_both_sexes) {
  constexpr const char* titles[] = {
      "Bloodthirtsy", "Gambler",        "Red-eyed Pirate", "Bearer of Hope", "Benevolent Ruler",
      "Lone Warrior", "Ravaging Beast", "Monstrous Fiend", "Humble",         "Rogue",
  };
  for (int row = 1; row <= 10; ++row) {
    SCOPED_TRACE(row);
    ScriptedDraws script{values_for_rolls({row})};
    DrawSource draws = scripted_source(script);
    EXPECT_EQ(pick_title(draws), titles[row - 1]);
  }
}

TEST(names_test, compose_adds_nothing_but_the_joining_words) {
  struct Case {
    NameOrder order;
    std::string_view first_name;
    std::string_view title;
    std::string_view expected;
  };
  const Case cases[] = {
      {NameOrder::first_the_title, "Jack", "Gambler", "Jack the Gambler"},
      {NameOrder::title_first, "Jack", "Gambler", "Gambler Jack"},
      {NameOrder::title_first, "Maurice", "Benevolent Ruler", "Benevolent Ruler Maurice"},
      {NameOrder::title_first, "Tom", "Rogue", "Rogue Tom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(view_of(compose_full_name(c.order, c.first_name, c.title)), c.expected);
  }
}

TEST(names_test, longest_full_name_fills_its_capacity_exactly) {
  const FullName longest =
      compose_full_name(NameOrder::first_the_title, "Maurice", "Benevolent Ruler");
  EXPECT_EQ(view_of(longest), "Maurice the Benevolent Ruler");
  EXPECT_EQ(longest.length, longest.chars.size());
  EXPECT_EQ(longest_full_name(Sex::female), std::string_view("Sarah the Benevolent Ruler").size());
}

}  // namespace
}  // namespace quillmoor
