/*
 * Builds a character's full name from three draws on one source: a roll of ten for the word order,
 * a row for the first name and a row for the title. The tables are packed at compile time, and the
 * sex selects which first-name table is read. The composing step takes no draws, so it can also be
 * called alone with chosen rows.
 */
#include "generation/names.hpp"

namespace quillmoor {
namespace {

// Results 1 to 5 of the ten give the first name first, 6 to 10 the title first.
constexpr int ORDER_ROLLS = 10;
constexpr int FIRST_THE_TITLE_RESULTS = 5;

constexpr auto PACKED_MALE_FIRST_NAMES = pack<MALE_FIRST_NAMES>();
constexpr auto PACKED_FEMALE_FIRST_NAMES = pack<FEMALE_FIRST_NAMES>();
constexpr auto PACKED_TITLES = pack<TITLES>();

}  // namespace

FullName build_full_name(DrawSource& draws, Sex sex) {
  const NameOrder order = roll(draws, ORDER_ROLLS) <= FIRST_THE_TITLE_RESULTS
                              ? NameOrder::first_the_title
                              : NameOrder::title_first;
  // The picks are separate statements because C++ does not fix the order in which function
  // arguments are evaluated. Nested in the call below, they could draw in either order and change
  // the name a seed gives.
  const std::string_view first_name = pick_first_name(draws, sex);
  const std::string_view title = pick_title(draws);
  return compose_full_name(order, first_name, title);
}

std::string_view pick_first_name(DrawSource& draws, Sex sex) {
  if (is_male(sex)) {
    return roll_row(draws, PACKED_MALE_FIRST_NAMES);
  }
  return roll_row(draws, PACKED_FEMALE_FIRST_NAMES);
}

std::string_view pick_title(DrawSource& draws) { return roll_row(draws, PACKED_TITLES); }

FullName compose_full_name(NameOrder order, std::string_view first_name, std::string_view title) {
  FullName full_name;
  if (order == NameOrder::first_the_title) {
    append(full_name, first_name);
    append(full_name, FIRST_THE_TITLE_JOIN);
    append(full_name, title);
  } else {
    append(full_name, title);
    append(full_name, TITLE_FIRST_JOIN);
    append(full_name, first_name);
  }
  return full_name;
}

}  // namespace quillmoor
