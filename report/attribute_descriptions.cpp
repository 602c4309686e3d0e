#include "report/attribute_descriptions.hpp"

#include "common/console.hpp"
#include "common/table.hpp"

namespace quillmoor {

std::string_view describe_attribute(Attribute which, int score, Sex sex) {
  const Description& line =
      DESCRIPTIONS[static_cast<std::size_t>(which)][row_index(band_of(score))];
  return is_male(sex) ? line.male : line.female;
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
