#include "common/roll.hpp"

namespace quillmoor {

void seed_draws(DrawSource& draws) { draws.seed(draws.state); }

int roll(DrawSource& draws, int n) {
  const int remainder = draws.next_value(draws.state) % n;
  // std::rand never gives a negative value, but any function can stand behind the draw source
  // (the tests' scripts, the tools' models of other C libraries), and a negative remainder would
  // index before a table's first row. Wrapped into 0..n-1, every value gives a result in 1..n.
  return (remainder < 0 ? remainder + n : remainder) + 1;
}

Sex draw_sex(DrawSource& draws) {
  return draws.next_value(draws.state) % 2 == 0 ? Sex::male : Sex::female;
}

}  // namespace quillmoor
