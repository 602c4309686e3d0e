#pragma once

#include <cstdio>
#include <string_view>

#include "common/attributes.hpp"
#include "common/sex.hpp"
#include "generation/attributes.hpp"

namespace quillmoor {

constexpr int BAND_COUNT = 5;

// Band 1 up to 2, band 2 up to 4, band 3 up to 6, band 4 up to 8, band 5 above.
constexpr int band_of(int score) {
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

static_assert(band_of(SCORE_MIN) == 1 && band_of(SCORE_MAX) == BAND_COUNT,
              "every score falls in one of the bands");

// The line of the score's table for its band and the sex.
std::string_view describe_attribute(Attribute which, int score, Sex sex);

// Prints the background as one line, then one description line per score in the fixed order.
void print_report(std::FILE* out, std::string_view background, Sex sex,
                  const Attributes& attributes);

}  // namespace quillmoor
