#pragma once

#include "common/attribute_scores.hpp"
#include "common/roll.hpp"

namespace quillmoor {

constexpr int TOTAL_MIN = 15;
constexpr int TOTAL_MAX = 35;

// Draws the five scores with roll(10) each, then moves the total into TOTAL_MIN..TOTAL_MAX one
// point at a time, from strength onwards: five draws.
void roll_attributes(DrawSource& draws, Attributes& attributes);

}  // namespace quillmoor
