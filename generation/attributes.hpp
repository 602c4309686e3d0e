#pragma once

#include "common/attributes.hpp"
#include "common/roll.hpp"

namespace quillmoor {

constexpr int SCORE_MIN = 1;
constexpr int SCORE_MAX = 10;
constexpr int TOTAL_MIN = 15;
constexpr int TOTAL_MAX = 35;

// Draws the five scores with roll(10) each, then moves the total into TOTAL_MIN..TOTAL_MAX one
// point at a time, from strength onwards: five draws.
void roll_attributes(DrawSource& draws, Attributes& attributes);

}  // namespace quillmoor
