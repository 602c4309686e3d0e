#include "generation/attributes.hpp"

namespace quillmoor {

void roll_attributes(DrawSource& draws, Attributes& attributes) {
  int total = 0;
  for (const auto field : SCORE_FIELDS) {
    attributes.*field = roll(draws, SCORE_MAX);
    total += attributes.*field;
  }
  if (total >= TOTAL_MIN && total <= TOTAL_MAX) {
    return;
  }
  // Only one direction applies in a run. Each score takes as much of the correction as it can
  // before the next one is touched, so the total ends exactly on the bound it crossed.
  const bool raising = total < TOTAL_MIN;
  const int bound = raising ? TOTAL_MIN : TOTAL_MAX;
  const int score_limit = raising ? SCORE_MAX : SCORE_MIN;
  const int step = raising ? 1 : -1;
  for (const auto field : SCORE_FIELDS) {
    int& score = attributes.*field;
    while (total != bound && score != score_limit) {
      score += step;
      total += step;
    }
  }
}

}  // namespace quillmoor
