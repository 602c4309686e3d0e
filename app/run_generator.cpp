/*
 * Plays one run in a fixed order: banner, seeding, a character drawn in full before its report is
 * printed, then the prompt and a read.
 */
#include "app/run_generator.hpp"

#include "common/table.hpp"
#include "generation/character.hpp"
#include "report/attribute_descriptions.hpp"

namespace quillmoor {
namespace {

constexpr auto PACKED_BANNER_LINES = pack<BANNER_LINES>();

}  // namespace

void run_generator(const Console& console, DrawSource& draws) {
  for (std::size_t line = 0; line < BANNER_LINES.size(); ++line) {
    print_line(console.out, row_of(PACKED_BANNER_LINES, line));
  }
  seed_draws(draws);
  Character character;
  draw_character(draws, character);
  print_report(console.out, view_of(character.background), character.sex, character.attributes);
  print_line(console.out, CLOSING_LINE);
  print_prompt(console.out, PROMPT);
  // Also returns at the end of input, so a run without any still finishes.
  wait_for_character(console.in);
}

}  // namespace quillmoor
