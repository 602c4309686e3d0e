#pragma once

#include "common/attribute_scores.hpp"
#include "common/roll.hpp"
#include "common/sex.hpp"
#include "generation/background.hpp"
#include "generation/names.hpp"

namespace quillmoor {

// Everything a run draws, held by the run for as long as it lasts.
struct Character {
  Sex sex = Sex::male;
  FullName full_name;
  Attributes attributes;
  BackgroundText background;
};

// Draws one character from a seeded source: the sex, the name, the five scores, then the
// background values and topics.
void draw_character(DrawSource& draws, Character& character);

}  // namespace quillmoor
