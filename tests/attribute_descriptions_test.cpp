#include "report/attribute_descriptions.hpp"

#include <gtest/gtest.h>

#include "captured_console.hpp"

namespace quillmoor {
namespace {

using testing::CapturedFile;

TEST(attribute_descriptions_test, band_edges) {
  struct Case {
    int score;
    int band;
  };
  constexpr Case cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2},  {5, 3}, {6, 3},
                            {7, 4}, {8, 4}, {9, 5}, {10, 5}, {0, 1}, {11, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(band_of(c.score), c.band);
  }
}

TEST(attribute_descriptions_test, lines_follow_band_and_sex) {
  struct Case {
    Attribute which;
    int score;
    std::string_view male;
    std::string_view female;
  };
  const Case cases[] = {
      {Attribute::strength, 2, "He is that weak he can't lift a box.",
       "She is a very delicate woman."},
      {Attribute::strength, 3, "He's strong enough to wield a light weapon.",
       "She can handle the housework on her own easy enough."},
      {Attribute::strength, 10,
       "Famed for his strength, he can cause eathquakes with a single punch.",
       "She's a very muscular woman who can outshine men in strength."},
      {Attribute::speed, 4, "He walks, but never runs.",
       "She belives patience is better than haste."},
      {Attribute::speed, 5, "He can run with the best of them.",
       "She can be quick on her feet when needs arise."},
      {Attribute::speed, 9, "Agile and quick, he can run rings around the most skilled generals.",
       "Catlike, she could spring across rooftops if she was light enough."},
      {Attribute::toughness, 1, "Not tough at all, many call him a girl.",
       "She's a typical woman, screaming when she sees insects & vermin."},
      {Attribute::toughness, 6,
       "He can stand up to the average person, but not generals and kings.",
       "She has courage enough to deal with men."},
      {Attribute::toughness, 7, "The only people he bows to are kings.",
       "She can take care of herself most of the time."},
      {Attribute::intellect, 8,
       "He shows good promise as a man who can further the world's development.",
       "Smarter than most, she can read people very well."},
      {Attribute::intellect, 9, "He is a great scholar, admired by all.",
       "She can calculate how far to the sun and back in parsecs."},
      {Attribute::charisma, 1, "He has very low charisma.", "She has very low charisma."},
      {Attribute::charisma, 10, "He shines charisma.", "She shines charisma."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.which) << " at " << c.score);
    EXPECT_EQ(describe_attribute(c.which, c.score, Sex::male), c.male);
    EXPECT_EQ(describe_attribute(c.which, c.score, Sex::female), c.female);
    EXPECT_EQ(describe_attribute(c.which, c.score, static_cast<Sex>('X')), c.female);
  }
}

TEST(attribute_descriptions_test, report_prints_background_then_five_lines_in_order) {
  CapturedFile out;
  const Attributes attributes{7, 3, 5, 9, 1};
  print_report(out.file, "Owen the Humble is a master of death. \nHis hometown is Juku. ",
               Sex::male, attributes);
  EXPECT_EQ(out.contents(),
            "Owen the Humble is a master of death. \n"
            "His hometown is Juku. \n"
            "He can handle heavy armour without any problem.\n"
            "He walks, but never runs.\n"
            "He can stand up to the average person, but not generals and kings.\n"
            "He is a great scholar, admired by all.\n"
            "He has very low charisma.\n");
}

}  // namespace
}  // namespace quillmoor
