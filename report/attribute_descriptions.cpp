#include "report/attribute_descriptions.hpp"

#include <array>

#include "common/console.hpp"
#include "common/table.hpp"

namespace quillmoor {
namespace {

struct Description {
  std::string_view male;
  std::string_view female;
};

using BandTable = std::array<Description, BAND_COUNT>;

// Indexed by attribute, then by band minus 1. The lines keep the spellings the profiles have
// always printed ("eathquakes", "belives").
constexpr auto DESCRIPTIONS = std::to_array<BandTable>({
    {{
        {"He is that weak he can't lift a box.", "She is a very delicate woman."},
        {"He's strong enough to wield a light weapon.",
         "She can handle the housework on her own easy enough."},
        {"His strength allows him to wield a decent weapon.",
         "She can surprisingly punch her own weight."},
        {"He can handle heavy armour without any problem.",
         "She's stronger than most other women."},
        {"Famed for his strength, he can cause eathquakes with a single punch.",
         "She's a very muscular woman who can outshine men in strength."},
    }},
    {{
        {"He moves as slow as a tortoise.",
         "She prefers to take her time, and that's a long time."},
        {"He walks, but never runs.", "She belives patience is better than haste."},
        {"He can run with the best of them.", "She can be quick on her feet when needs arise."},
        {"He's a born sprinter with fast reactions.",
         "She's more agile than most, and truly benefits from that."},
        {"Agile and quick, he can run rings around the most skilled generals.",
         "Catlike, she could spring across rooftops if she was light enough."},
    }},
    {{
        {"Not tough at all, many call him a girl.",
         "She's a typical woman, screaming when she sees insects & vermin."},
        {"He's cowardly and believes in a fair fight.",
         "A mean face strikes fear into her warm heart."},
        {"He can stand up to the average person, but not generals and kings.",
         "She has courage enough to deal with men."},
        {"The only people he bows to are kings.", "She can take care of herself most of the time."},
        {"Hard and burly, his emotions are like stone.",
         "She is very man-like and doesn't need protection from others."},
    }},
    {{
        {"His stupidity has made him a legend.",
         "Not knowing much at all, she's only good for bearing children."},
        {"He has at least some common sense.",
         "She might not know a lot, but she has a kind heart."},
        {"He can read, write and add numbers with ease.",
         "Educated as much as she needs to be, she shows good wit at times."},
        {"He shows good promise as a man who can further the world's development.",
         "Smarter than most, she can read people very well."},
        {"He is a great scholar, admired by all.",
         "She can calculate how far to the sun and back in parsecs."},
    }},
    {{
        {"He has very low charisma.", "She has very low charisma."},
        {"He has some charisma, but not much.", "She has some charisma, but not much."},
        {"He is more charismatic than some, but less than others.",
         "She is more charismatic than some, but less than others."},
        {"He has a high level of charisma.", "She has a high level of charisma."},
        {"He shines charisma.", "She shines charisma."},
    }},
});

constexpr bool every_line_filled() {
  for (const BandTable& bands : DESCRIPTIONS) {
    for (const Description& line : bands) {
      if (line.male.empty() || line.female.empty()) {
        return false;
      }
    }
  }
  return true;
}

static_assert(DESCRIPTIONS.size() == ATTRIBUTE_COUNT, "one table per attribute");
static_assert(every_line_filled(), "a line for each sex in every band");

}  // namespace

std::string_view describe_attribute(Attribute which, int score, Sex sex) {
  const Description& line =
      DESCRIPTIONS[static_cast<std::size_t>(which)][row_index(band_of(score))];
  return is_male(sex) ? line.male : line.female;
}

void print_report(std::FILE* out, std::string_view background, Sex sex,
                  const Attributes& attributes) {
  print_line(out, background);
  for (const Attribute which : ATTRIBUTE_ORDER) {
    print_line(out, describe_attribute(which, score_of(attributes, which), sex));
  }
}

}  // namespace quillmoor
