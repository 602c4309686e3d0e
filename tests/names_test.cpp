/*
 * Checks how three draws become a full name: which word order, which first name and which title.
 * Scripted rolls go through the real drawing functions, while the expected name is composed
 * straight from the table rows that those rolls should select. As both sides share
 * compose_full_name, its joining words are checked separately against literal strings. The last
 * test ties the longest table rows to the capacity of FullName, so a change to the tables can make
 * it fail.
 */
#include "generation/names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "scripted_draws.hpp"

namespace quillmoor {
namespace {

using testing::scripted_source;
using testing::ScriptedDraws;
using testing::values_for_rolls;

// Rolls are given as results counted from 1, and values_for_rolls turns them into the raw values
// that the source hands out.
std::string full_name_for(std::initializer_list<int> rolls, Sex sex) {
  ScriptedDraws script{values_for_rolls(rolls)};
  DrawSource draws = scripted_source(script);
  std::string name(view_of(build_full_name(draws, sex)));
  // A different count would move every later stage of a character to other values of the sequence.
  EXPECT_EQ(script.used, 3U) << "a full name takes exactly three draws";
  return name;
}

// The name that the rows of the tables make, by the rolls that select them.
std::string name_of_rows(NameOrder order, Sex sex, int first_name_row, int title_row) {
  const auto& first_names = is_male(sex) ? MALE_FIRST_NAMES : FEMALE_FIRST_NAMES;
  return std::string(view_of(compose_full_name(order, first_names[row_index(first_name_row)],
                                               TITLES[row_index(title_row)])));
}

TEST(names_test, draws_order_then_first_name_then_title) {
  struct Case {
    // Each list refers to numbers that live as long as the cases array, so a Case copied out of
    // this test must not outlive it.
    std::initializer_list<int> rolls;
    Sex sex;
    NameOrder order;
    int first_name_row;
    int title_row;
  };
  // In the first row, 6 puts the title first, 2 picks the second female first name and 9 the ninth
  // title. Unequal second and third rolls would expose a swap of the two picks.
  const Case cases[] = {
      {{6, 2, 9}, Sex::female, NameOrder::title_first, 2, 9},
      {{1, 6, 5}, Sex::male, NameOrder::first_the_title, 6, 5},
      {{10, 1, 10}, Sex::male, NameOrder::title_first, 1, 10},
      {{5, 1, 5}, Sex::female, NameOrder::first_the_title, 1, 5},
      {{6, 6, 6}, Sex::female, NameOrder::title_first, 6, 6},
      {{7, 5, 9}, Sex::female, NameOrder::title_first, 5, 9},
      {{8, 1, 1}, Sex::male, NameOrder::title_first, 1, 1},
      {{9, 2, 3}, Sex::female, NameOrder::title_first, 2, 3},
      {{2, 2, 2}, Sex::male, NameOrder::first_the_title, 2, 2},
      {{3, 3, 4}, Sex::female, NameOrder::first_the_title, 3, 4},
  };
  for (const Case& c : cases) {
    const std::string expected = name_of_rows(c.order, c.sex, c.first_name_row, c.title_row);
    SCOPED_TRACE(expected);
    EXPECT_EQ(full_name_for(c.rolls, c.sex), expected);
  }
}

TEST(names_test, order_splits_the_ten_results_five_and_five) {
  for (int order_roll = 1; order_roll <= 10; ++order_roll) {
    SCOPED_TRACE(order_roll);
    // The switch lies between 5 and 6.
    const NameOrder order = order_roll <= 5 ? NameOrder::first_the_title : NameOrder::title_first;
    EXPECT_EQ(full_name_for({order_roll, 2, 2}, Sex::male), name_of_rows(order, Sex::male, 2, 2));
  }
}

// One script serves both picks, so it holds the same roll twice. The loop is bounded by the male
// table, and the female one needs at least as many rows.
TEST(names_test, first_name_column_follows_the_sex) {
  for (int row = 1; row <= static_cast<int>(MALE_FIRST_NAMES.size()); ++row) {
    SCOPED_TRACE(row);
    ScriptedDraws script{values_for_rolls({row, row})};
    DrawSource draws = scripted_source(script);
    EXPECT_EQ(pick_first_name(draws, Sex::male), MALE_FIRST_NAMES[row_index(row)]);
    EXPECT_EQ(pick_first_name(draws, Sex::female), FEMALE_FIRST_NAMES[row_index(row)]);
  }
}

TEST(names_test, titles_are_the_same_for_both_sexes) {
  for (int row = 1; row <= static_cast<int>(TITLES.size()); ++row) {
    SCOPED_TRACE(row);
    ScriptedDraws script{values_for_rolls({row})};
    DrawSource draws = scripted_source(script);
    EXPECT_EQ(pick_title(draws), TITLES[row_index(row)]);
  }
}

TEST(names_test, compose_adds_nothing_but_the_joining_words) {
  struct Case {
    NameOrder order;
    std::string_view first_name;
    std::string_view title;
    std::string_view expected;
  };
  // The first order adds " the " and the second a single blank; a blank inside a title stays as it
  // is.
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

// Compares the rows by length and gives the first of equally long ones. The table must not be
// empty, because the result of the search is dereferenced.
std::string_view longest_row(std::span<const std::string_view> table) {
  return *std::ranges::max_element(table, {}, &std::string_view::size);
}

// The longest rows make the longest name of each sex, and the longer of the two fills the
// capacity exactly: nothing is cut, and no room is left over.
TEST(names_test, longest_full_name_fills_its_capacity_exactly) {
  std::size_t longest = 0;
  for (const Sex sex : {Sex::male, Sex::female}) {
    SCOPED_TRACE(is_male(sex) ? "male" : "female");
    // This order is the longer one, as " the " takes four characters more than the single blank of
    // the other.
    const FullName name = compose_full_name(
        NameOrder::first_the_title,
        longest_row(is_male(sex) ? MALE_FIRST_NAMES : FEMALE_FIRST_NAMES), longest_row(TITLES));
    EXPECT_EQ(name.length, longest_full_name(sex));
    longest = std::max(longest, name.length);
  }
  // Just the longer sex has to reach the capacity, so the comparison waits until both are
  // measured.
  EXPECT_EQ(longest, FullName{}.chars.size());
}

}  // namespace
}  // namespace quillmoor
