#pragma once

#include <cstdio>
#include <string_view>

#include "common/attributes.hpp"
#include "common/sex.hpp"

namespace quillmoor {

// Band 1 up to 2, band 2 up to 4, band 3 up to 6, band 4 up to 8, band 5 above.
int band_of(int score);

// The line of the score's table for its band and the sex.
std::string_view describe_attribute(Attribute which, int score, Sex sex);

// Prints the background as one line, then one description line per score in the fixed order.
void print_report(std::FILE* out, std::string_view background, Sex sex,
                  const Attributes& attributes);

}  // namespace quillmoor
