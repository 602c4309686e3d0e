#include "app/run_generator.hpp"

#include "generation/attributes.hpp"
#include "report/attribute_descriptions.hpp"

namespace quillmoor {
namespace {

void print_banner(std::FILE* out) {
  print_line(out, "Quillmoor --- Final Build ---");
  print_line(out, "--- Crafted for storytellers and game masters ---\n");
  print_line(out, "This program creates random character names and backgrounds.");
  print_line(out, "Please wait while the name and background of a character is generated...\n");
}

}  // namespace

// The order of the draws here is the contract that makes one seed one profile: the sex, the
// name, the five scores, the eight background values, then the topics. Moving a stage changes
// the character that every second of the clock stands for.
void draw_character(DrawSource& draws, Character& character) {
  character.sex = draw_sex(draws);
  character.full_name = build_full_name(draws, character.sex);
  roll_attributes(draws, character.attributes);
  character.background = compose_background(draws, view_of(character.full_name), character.sex);
}

void run_generator(const Console& console, DrawSource& draws) {
  print_banner(console.out);
  seed_draws(draws);
  Character character;
  draw_character(draws, character);
  print_report(console.out, view_of(character.background), character.sex, character.attributes);
  print_line(console.out, "\nCharacter generated.");
  print_prompt(console.out, "When finished, type a character and press enter to exit.");
  wait_for_character(console.in);
}

}  // namespace quillmoor
