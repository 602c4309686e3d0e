/*
 * Holds the rows that names are made from and works out at compile time how long a full name can
 * get. That length sets the capacity of the fixed-size text that a composed name is copied into,
 * so a longer row enlarges the type without further edits. The drawing functions declared at the
 * end choose the rows and hand them to the composing function.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "common/fixed_text.hpp"
#include "common/roll.hpp"
#include "common/sex.hpp"
#include "common/table.hpp"

namespace quillmoor {

// first_the_title reads "Jack the Gambler"; title_first reads "Gambler Jack".
enum class NameOrder { first_the_title, title_first };

constexpr auto MALE_FIRST_NAMES = std::to_array<std::string_view>({
    "Tom",
    "Jack",
    "Owen",
    "Chris",
    "David",
    "Maurice",
});

constexpr auto FEMALE_FIRST_NAMES = std::to_array<std::string_view>({
    "Sarah",
    "Karen",
    "Ruby",
    "Jenny",
    "Jane",
    "Alice",
});

// "Bloodthirtsy" is spelled as the character sheets have always printed it.
constexpr auto TITLES = std::to_array<std::string_view>({
    "Bloodthirtsy",
    "Gambler",
    "Red-eyed Pirate",
    "Bearer of Hope",
    "Benevolent Ruler",
    "Lone Warrior",
    "Ravaging Beast",
    "Monstrous Fiend",
    "Humble",
    "Rogue",
});

// Equal sizes also give both tables the same array type, which the conditional expression in
// longest_full_name needs in order to compile.
static_assert(MALE_FIRST_NAMES.size() == FEMALE_FIRST_NAMES.size(),
              "give MALE_FIRST_NAMES and FEMALE_FIRST_NAMES the same number of rows: one roll "
              "selects the first name of either sex");

constexpr std::string_view FIRST_THE_TITLE_JOIN = " the ";
constexpr std::string_view TITLE_FIRST_JOIN = " ";

// Adds the longest first name of the sex, the longer join and the longest title. For a male that
// is "Maurice" at 7, " the " at 5 and "Benevolent Ruler" at 16, so 28 characters; for a female the
// first name is at most 5, so 26.
constexpr std::size_t longest_full_name(Sex sex) {
  const std::size_t longest_join = std::max(FIRST_THE_TITLE_JOIN.size(), TITLE_FIRST_JOIN.size());
  return longest_length(is_male(sex) ? MALE_FIRST_NAMES : FEMALE_FIRST_NAMES) + longest_join +
         longest_length(TITLES);
}

constexpr std::size_t MAX_FULL_NAME_LENGTH =
    std::max(longest_full_name(Sex::male), longest_full_name(Sex::female));

using FullName = FixedText<MAX_FULL_NAME_LENGTH>;

// Draws the order, the first name and the title, in that order: three draws.
FullName build_full_name(DrawSource& draws, Sex sex);

std::string_view pick_first_name(DrawSource& draws, Sex sex);
std::string_view pick_title(DrawSource& draws);
FullName compose_full_name(NameOrder order, std::string_view first_name, std::string_view title);

}  // namespace quillmoor
