/*
 * Checks that one whole character takes its values from the generator in a fixed order, with none
 * skipped between stages. A random sequence is played once through draw_character, and then its
 * tails are replayed through the separate stages, each starting where that stage should begin. The
 * results must agree field by field, so a stage that drew one value too many or ran out of turn
 * would shift what the later ones read.
 */
#include "generation/character.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "generation/attributes.hpp"
#include "scripted_draws.hpp"

namespace quillmoor {
namespace {

using testing::scripted_source;
using testing::ScriptedDraws;

// What each stage draws when it is handed the values from a given place of the sequence on.
struct Stages {
  Sex sex = Sex::male;
  std::string full_name;
  Attributes attributes;
  std::string background;
};

// Copies the values from position first to the end, so first must not exceed the length. The copy
// counts its used values from its own start.
ScriptedDraws from(const std::vector<int>& values, std::size_t first) {
  return ScriptedDraws{
      .values = {values.begin() + static_cast<std::ptrdiff_t>(first), values.end()}};
}

TEST(character_test, draws_sex_name_scores_then_background_in_that_order) {
  std::mt19937 generator(20261223);
  for (int trial = 0; trial < 200; ++trial) {
    const std::vector<int> values = testing::random_values(generator, 100);
    ScriptedDraws whole{.values = values};
    DrawSource draws = scripted_source(whole);
    Character character;
    draw_character(draws, character);

    // One value for the sex, three for the name, five for the scores, then the background.
    Stages expected;
    ScriptedDraws sex_draw = from(values, 0);
    DrawSource sex_source = scripted_source(sex_draw);
    expected.sex = draw_sex(sex_source);
    ScriptedDraws name_draws = from(values, 1);
    DrawSource name_source = scripted_source(name_draws);
    expected.full_name = view_of(build_full_name(name_source, expected.sex));
    ScriptedDraws score_draws = from(values, 4);
    DrawSource score_source = scripted_source(score_draws);
    roll_attributes(score_source, expected.attributes);
    ScriptedDraws background_draws = from(values, 9);
    DrawSource background_source = scripted_source(background_draws);
    expected.background =
        view_of(compose_background(background_source, expected.full_name, expected.sex));

    SCOPED_TRACE(trial);
    EXPECT_EQ(character.sex, expected.sex);
    EXPECT_EQ(view_of(character.full_name), expected.full_name);
    for (std::size_t index = 0; index < ATTRIBUTE_COUNT; ++index) {
      EXPECT_EQ(score_of(character.attributes, attribute_at(index)),
                score_of(expected.attributes, attribute_at(index)));
    }
    EXPECT_EQ(view_of(character.background), expected.background);
    // The background's count is relative to its own tail, so the nine values before it are added:
    // a background of 12 draws means 21 in all.
    EXPECT_EQ(whole.used, 9 + background_draws.used);
  }
}

}  // namespace
}  // namespace quillmoor
