/*
 * Maps a score to one of five bands and holds the sentence that each attribute, band and sex is
 * described with. The band is the link between the two: it selects the row, and the sex selects
 * the column. Assertions check at compile time that the bands cover the score range and that each
 * table has one row per band. The two functions declared at the end read these tables, one for a
 * single line and one for a whole report.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

#include "common/attribute_scores.hpp"
#include "common/sex.hpp"

namespace quillmoor {

// Serves both as the highest band number and as the row count of each table. The lookup multiplies
// the attribute's position by it, so changing it means changing band_of and all five tables
// together.
constexpr int BAND_COUNT = 5;

// Band 1 up to 2, band 2 up to 4, band 3 up to 6, band 4 up to 8, band 5 above.
constexpr int band_of(int score) {
  // The limits are tested from the lowest up, so each test needs just an upper edge: a score of 5
  // fails the tests for 2 and 4, then passes the one for 6 and gets band 3. Scores outside the
  // range land in the end bands, 0 in band 1 and 11 in band 5.
  if (score <= 2) {
    return 1;
  }
  if (score <= 4) {
    return 2;
  }
  if (score <= 6) {
    return 3;
  }
  if (score <= 8) {
    return 4;
  }
  return 5;
}

// Checking the two ends is enough because the band never falls as the score rises.
static_assert(band_of(SCORE_MIN) == 1 && band_of(SCORE_MAX) == BAND_COUNT,
              "every score falls in one of the bands");

// The two wordings of one band. The views refer to string literals, which last for the whole
// program, so a row can be copied or passed on freely.
struct Description {
  std::string_view male;
  std::string_view female;
};

// One table per attribute, each with one line per band, the lowest first. The lines keep the
// spellings the profiles have always printed ("eathquakes", "belives").
constexpr auto STRENGTH_LINES = std::to_array<Description>({
    {.male = "He is that weak he can't lift a box.", .female = "She is a very delicate woman."},
    {.male = "He's strong enough to wield a light weapon.",
     .female = "She can handle the housework on her own easy enough."},
    {.male = "His strength allows him to wield a decent weapon.",
     .female = "She can surprisingly punch her own weight."},
    {.male = "He can handle heavy armour without any problem.",
     .female = "She's stronger than most other women."},
    {.male = "Famed for his strength, he can cause eathquakes with a single punch.",
     .female = "She's a very muscular woman who can outshine men in strength."},
});

// The row's position alone decides its band, so the order carries meaning: a speed of 3 is in band
// 2 and selects the second row, "He walks, but never runs." for a male.
constexpr auto SPEED_LINES = std::to_array<Description>({
    {.male = "He moves as slow as a tortoise.",
     .female = "She prefers to take her time, and that's a long time."},
    {.male = "He walks, but never runs.", .female = "She belives patience is better than haste."},
    {.male = "He can run with the best of them.",
     .female = "She can be quick on her feet when needs arise."},
    {.male = "He's a born sprinter with fast reactions.",
     .female = "She's more agile than most, and truly benefits from that."},
    {.male = "Agile and quick, he can run rings around the most skilled generals.",
     .female = "Catlike, she could spring across rooftops if she was light enough."},
});

// The row count comes from the initialiser, so a missing or extra row still compiles here and is
// stopped by the assertion below DESCRIPTIONS.
constexpr auto TOUGHNESS_LINES = std::to_array<Description>({
    {.male = "Not tough at all, many call him a girl.",
     .female = "She's a typical woman, screaming when she sees insects & vermin."},
    {.male = "He's cowardly and believes in a fair fight.",
     .female = "A mean face strikes fear into her warm heart."},
    {.male = "He can stand up to the average person, but not generals and kings.",
     .female = "She has courage enough to deal with men."},
    {.male = "The only people he bows to are kings.",
     .female = "She can take care of herself most of the time."},
    {.male = "Hard and burly, his emotions are like stone.",
     .female = "She is very man-like and doesn't need protection from others."},
});

constexpr auto INTELLECT_LINES = std::to_array<Description>({
    {.male = "His stupidity has made him a legend.",
     .female = "Not knowing much at all, she's only good for bearing children."},
    {.male = "He has at least some common sense.",
     .female = "She might not know a lot, but she has a kind heart."},
    {.male = "He can read, write and add numbers with ease.",
     .female = "Educated as much as she needs to be, she shows good wit at times."},
    {.male = "He shows good promise as a man who can further the world's development.",
     .female = "Smarter than most, she can read people very well."},
    {.male = "He is a great scholar, admired by all.",
     .female = "She can calculate how far to the sun and back in parsecs."},
});

// The columns differ by no more than the pronoun, but both are written out because the lookup
// returns a stored text and does not build one.
constexpr auto CHARISMA_LINES = std::to_array<Description>({
    {.male = "He has very low charisma.", .female = "She has very low charisma."},
    {.male = "He has some charisma, but not much.",
     .female = "She has some charisma, but not much."},
    {.male = "He is more charismatic than some, but less than others.",
     .female = "She is more charismatic than some, but less than others."},
    {.male = "He has a high level of charisma.", .female = "She has a high level of charisma."},
    {.male = "He shines charisma.", .female = "She shines charisma."},
});

// Indexed by attribute, then by band minus 1.
constexpr std::array<std::span<const Description>, ATTRIBUTE_COUNT> DESCRIPTIONS{
    STRENGTH_LINES, SPEED_LINES, TOUGHNESS_LINES, INTELLECT_LINES, CHARISMA_LINES,
};

// The spans in DESCRIPTIONS carry no row count in their type, so a table with four rows would
// otherwise be accepted there. The lookup's step of BAND_COUNT rows per attribute holds just when
// each table has that many.
static_assert(std::ranges::all_of(DESCRIPTIONS,
                                  [](auto lines) { return lines.size() == BAND_COUNT; }),
              "STRENGTH_LINES, SPEED_LINES, TOUGHNESS_LINES, INTELLECT_LINES and CHARISMA_LINES "
              "each hold one line per band, as band_of numbers them: a table takes a row only "
              "with a new band");

// The line of the score's table for its band and the sex.
std::string_view describe_attribute(Attribute which, int score, Sex sex);

// Prints the background as one line, then one description line per score in the fixed order.
void print_report(std::FILE* out, std::string_view background, Sex sex,
                  const Attributes& attributes);

}  // namespace quillmoor
