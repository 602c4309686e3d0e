#pragma once

#include <cstddef>
#include <string_view>

#include "common/sex.hpp"
#include "common/table.hpp"

namespace quillmoor {

// Where every drawn value comes from. The program seeds the C runtime's generator from the clock
// and draws with std::rand; tests script the values, so one list of values gives one profile.
struct DrawSource {
  void (*seed)(void* state);
  int (*next_value)(void* state);
  void* state;
};

void seed_draws(DrawSource& draws);

// Returns 1..n from one drawn value: the value modulo n, plus 1.
int roll(DrawSource& draws, int n);

// The one draw that bypasses roll: an even value is male, an odd one female.
Sex draw_sex(DrawSource& draws);

template <std::size_t Rows, std::size_t Chars>
std::string_view roll_row(DrawSource& draws, const PackedTable<Rows, Chars>& table) {
  return row_of(table, row_index(roll(draws, static_cast<int>(Rows))));
}

}  // namespace quillmoor
