#include "generation/names.hpp"

#include <array>

namespace quillmoor {
namespace {

constexpr std::array<std::string_view, 6> MALE_FIRST_NAMES{
    "Tom", "Jack", "Owen", "Chris", "David", "Maurice",
};

constexpr std::array<std::string_view, 6> FEMALE_FIRST_NAMES{
    "Sarah", "Karen", "Ruby", "Jenny", "Jane", "Alice",
};

// "Bloodthirtsy" is spelled as the character sheets have always printed it.
constexpr std::array<std::string_view, 10> TITLES{
    "Bloodthirtsy", "Gambler",        "Red-eyed Pirate", "Bearer of Hope", "Benevolent Ruler",
    "Lone Warrior", "Ravaging Beast", "Monstrous Fiend", "Humble",         "Rogue",
};

// Five of the ten results lead to each order.
constexpr int ORDER_ROLLS = 10;
constexpr int LAST_FIRST_THE_TITLE_ROLL = 5;

}  // namespace

std::string build_full_name(DrawSource& draws, Sex sex) {
  const NameOrder order = roll(draws, ORDER_ROLLS) <= LAST_FIRST_THE_TITLE_ROLL
                              ? NameOrder::first_the_title
                              : NameOrder::title_first;
  const std::string_view first_name = pick_first_name(draws, sex);
  const std::string_view title = pick_title(draws);
  return compose_full_name(order, first_name, title);
}

std::string_view pick_first_name(DrawSource& draws, Sex sex) {
  return roll_row(draws, is_male(sex) ? MALE_FIRST_NAMES : FEMALE_FIRST_NAMES);
}

std::string_view pick_title(DrawSource& draws) { return roll_row(draws, TITLES); }

std::string compose_full_name(NameOrder order, std::string_view first_name,
                              std::string_view title) {
  std::string full_name;
  if (order == NameOrder::first_the_title) {
    full_name.append(first_name).append(" the ").append(title);
  } else {
    full_name.append(title).append(" ").append(first_name);
  }
  return full_name;
}

}  // namespace quillmoor
