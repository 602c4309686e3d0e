#include "app/run_generator.hpp"

#include "generation/character.hpp"
#include "report/attribute_descriptions.hpp"

namespace quillmoor {

void run_generator(const Console& console, DrawSource& draws) {
  for (const std::string_view line : BANNER_LINES) {
    print_line(console.out, line);
  }
  seed_draws(draws);
  Character character;
  draw_character(draws, character);
  print_report(console.out, view_of(character.background), character.sex, character.attributes);
  print_line(console.out, CLOSING_LINE);
  print_prompt(console.out, PROMPT);
  wait_for_character(console.in);
}

}  // namespace quillmoor
