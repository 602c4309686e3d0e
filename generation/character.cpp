#include "generation/character.hpp"

#include "generation/attributes.hpp"

namespace quillmoor {

// The order of the draws here is the contract that makes one seed one profile: the sex, the
// name, the five scores, the eight background values, then the topics. Moving a stage changes
// the character that every second of the clock stands for.
void draw_character(DrawSource& draws, Character& character) {
  character.sex = draw_sex(draws);
  character.full_name = build_full_name(draws, character.sex);
  roll_attributes(draws, character.attributes);
  character.background = compose_background(draws, view_of(character.full_name), character.sex);
}

}  // namespace quillmoor
