#include "app/run_generator.hpp"

#include "common/attributes.hpp"
#include "generation/attributes.hpp"
#include "generation/background.hpp"
#include "generation/names.hpp"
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

// The order of the draws below is the contract that makes one seed one profile: the sex, the
// name, the five scores, the eight background values, then the topics. Moving a stage changes
// the character that every second of the clock stands for.
void run_generator(const Console& console, DrawSource& draws) {
  print_banner(console.out);
  seed_draws(draws);
  const Sex sex = draw_sex(draws);
  const FullName full_name = build_full_name(draws, sex);
  Attributes attributes;
  roll_attributes(draws, attributes);
  const BackgroundText background = compose_background(draws, view_of(full_name), sex);
  print_report(console.out, view_of(background), sex, attributes);
  print_line(console.out, "\nCharacter generated.");
  print_prompt(console.out, "When finished, type a character and press enter to exit.");
  wait_for_character(console.in);
}

}  // namespace quillmoor
