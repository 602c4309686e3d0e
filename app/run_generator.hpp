#pragma once

#include "common/attributes.hpp"
#include "common/console.hpp"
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

// The whole run: banner, seeding, one character drawn and printed, and the closing read.
void run_generator(const Console& console, DrawSource& draws);

}  // namespace quillmoor
