/*
 * Turns scores into the lines of a report. The tables of all attributes are flattened at compile
 * time into one list of rows with two texts each, and a lookup finds the row from the attribute
 * and the band, then the text from the sex. The report prints the background first and then makes
 * one lookup per attribute.
 */
#include "report/attribute_descriptions.hpp"

#include "common/console.hpp"
#include "common/table.hpp"

namespace quillmoor {
namespace {

// Bands in attribute order, each with its male line, then its female one.
constexpr TextFields<Description, 2> DESCRIPTION_FIELDS{&Description::male, &Description::female};
constexpr auto DESCRIPTION_TEXTS =
    texts_by_field(flatten<ATTRIBUTE_COUNT * BAND_COUNT>(DESCRIPTIONS), DESCRIPTION_FIELDS);
constexpr auto PACKED_DESCRIPTIONS = pack<DESCRIPTION_TEXTS>();

}  // namespace

std::string_view describe_attribute(Attribute which, int score, Sex sex) {
  // Rows of one attribute lie together, so speed, at position 1, with a score of 5 in band 3 gives
  // 1 * 5 + 2 = 7.
  const std::size_t band =
      (static_cast<std::size_t>(which) * BAND_COUNT) + row_index(band_of(score));
  return row_of(PACKED_DESCRIPTIONS,
                text_index(DESCRIPTION_FIELDS, band,
                           is_male(sex) ? &Description::male : &Description::female));
}

void print_report(std::FILE* out, std::string_view background, Sex sex,
                  const Attributes& attributes) {
  print_line(out, background);
  for (std::size_t index = 0; index < ATTRIBUTE_COUNT; ++index) {
    const Attribute which = attribute_at(index);
    print_line(out, describe_attribute(which, score_of(attributes, which), sex));
  }
}

}  // namespace quillmoor
