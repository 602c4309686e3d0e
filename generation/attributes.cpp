#include "generation/attributes.hpp"

namespace quillmoor {

void roll_attributes(DrawSource& draws, Attributes& attributes) {
  int total = 0;
  for (const auto field : SCORE_FIELDS) {
    attributes.*field = roll(draws, SCORE_MAX);
    total += attributes.*field;
  }
  // Each score takes as much of the correction as it can before the next one is touched, so
  // the total ends exactly on the bound it crossed.
  if (total < TOTAL_MIN) {
    for (const auto field : SCORE_FIELDS) {
      int& score = attributes.*field;
      while (total < TOTAL_MIN && score < SCORE_MAX) {
        ++score;
        ++total;
      }
    }
  } else if (total > TOTAL_MAX) {
    for (const auto field : SCORE_FIELDS) {
      int& score = attributes.*field;
      while (total > TOTAL_MAX && score > SCORE_MIN) {
        --score;
        --total;
      }
    }
  }
}

}  // namespace quillmoor
