#include "common/roll.hpp"

namespace quillmoor {

void seed_draws(DrawSource& draws) { draws.seed(draws.state); }

int roll(DrawSource& draws, int n) {
  const int remainder = draws.next_value(draws.state) % n;
  // A generator never yields a negative value, but a negative remainder would index before a
  // table's first row, so it wraps into 0..n-1 like any other.
  return (remainder < 0 ? remainder + n : remainder) + 1;
}

Sex draw_sex(DrawSource& draws) {
  return draws.next_value(draws.state) % 2 == 0 ? Sex::male : Sex::female;
}

}  // namespace quillmoor
