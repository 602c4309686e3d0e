#include "generation/background.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "scripted_draws.hpp"

namespace quillmoor {
namespace {

using testing::scripted_source;
using testing::ScriptedDraws;
using testing::values_for_rolls;

struct Composed {
  std::string text;
  ScriptedDraws script;
};

Composed compose_with(std::string_view full_name, Sex sex, std::vector<int> rolls) {
  Composed composed;
  for (const int result : rolls) {
    composed.script.values.push_back(result - 1);
  }
  DrawSource draws = scripted_source(composed.script);
  composed.text = view_of(compose_background(draws, full_name, sex));
  return composed;
}

std::vector<int> concat(std::vector<int> values, const std::vector<int>& topics) {
  values.insert(values.end(), topics.begin(), topics.end());
  return values;
}

TEST(background_test, composes_the_paragraph_verbatim) {
  struct Case {
    const char* label;
    std::string_view full_name;
    Sex sex;
    std::vector<int> rolls;
    std::string_view expected;
  };
  const Case cases[] = {
      {"the second 7 is discarded",
       "Jack the Gambler",
       Sex::male,
       {3, 4, 5, 1, 4, 2, 2, 3, 7, 1, 7, 8, 4, 2},
       "Jack the Gambler is a master of magic. \n"
       "His hometown is Juku. \n"
       "He is married to Lady Scarlett. \n"
       "His favourite song is Curses by Bleakmast. \n"
       "He really enjoys singing. "},
      {"a childhood memory opening breaks the first line",
       "Humble Karen",
       Sex::female,
       {1, 1, 1, 1, 5, 1, 1, 1, 5, 1, 2, 3, 4},
       "Humble Karen's best moment as a child was:\n"
       "being abducted by goblins. \n"
       "Her hometown is Harjel\xE9. \n"
       "She really enjoys stealing sweets. \n"
       "A notable moment in her life was defeating the forces of evil. \n"
       "Her favourite song is Curses by Bleakmast. "},
      {"a life moment opening breaks the first line",
       "Owen the Rogue",
       Sex::male,
       {5, 5, 4, 5, 5, 5, 5, 4, 3, 6, 5, 7, 8},
       "Owen the Rogue's most notable moment in life was:\n"
       "saving a friend from certain death. \n"
       "He fought in the battle against The Gorshii Republic. \n"
       "His best moment as a child was being abducted by goblins. \n"
       "He is the master of the bow. \n"
       "He is married to his childhood friend, Emma. "},
      {"a possessive opening follows any last word",
       "Rogue Ruby",
       Sex::female,
       {2, 2, 2, 2, 2, 2, 2, 2, 1, 8, 6, 2, 3},
       "Rogue Ruby's hometown is Gardias. \n"
       "She is married to Martin the Warrior. \n"
       "She fought in the battle against Dawescona. \n"
       "She really enjoys slaying hideous demons. \n"
       "A notable moment in her life was accumulating 10 million gold. "},
      {"a female character gets the female column and lead-ins",
       "Jane the Humble",
       Sex::female,
       {3, 3, 3, 3, 3, 3, 3, 4, 4, 7, 5, 6, 8},
       "Jane the Humble's favourite song is Ye Shall See Well by Valmesse. \n"
       "She is the master of death. \n"
       "Her best moment as a child was playing in the Deep Wood. \n"
       "She fought in the battle against The Union of the Shadow Kingdoms. \n"
       "She is married to her childhood sweetheart, Andrew. "},
      {"openings of the other topics",
       "Gambler Tom",
       Sex::male,
       {4, 4, 4, 4, 4, 4, 4, 1, 2, 6, 7, 8, 1},
       "Gambler Tom really enjoys singing. \n"
       "He fought in the battle against The Cryothis Kingdom. \n"
       "He is the master of compassion. \n"
       "He is married to Janie the Housewife. \n"
       "His hometown is Boornton. "},
      {"a spouse opening",
       "Chris the Lone Warrior",
       Sex::male,
       {5, 1, 1, 5, 1, 4, 1, 2, 8, 6, 4, 1, 2},
       "Chris the Lone Warrior is married to Lauren the Sorceress. \n"
       "He fought in the battle against The Cryothis Kingdom. \n"
       "His favourite song is Anata Yume by Torimune. \n"
       "His hometown is Choville. \n"
       "He really enjoys stealing sweets. "},
      {"an enemy opening and an unknown sex taking the female branch",
       "Bloodthirtsy Alice",
       static_cast<Sex>('X'),
       {1, 1, 1, 1, 1, 1, 1, 3, 6, 8, 1, 2, 3},
       "Bloodthirtsy Alice fought in the battle against Dark Lord Morrin. \n"
       "She is married to Lord Emeratt. \n"
       "Her hometown is Harjel\xE9. \n"
       "She really enjoys stealing sweets. \n"
       "A notable moment in her life was defeating the forces of evil. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Composed composed = compose_with(c.full_name, c.sex, c.rolls);
    EXPECT_EQ(composed.text, c.expected);
    EXPECT_EQ(composed.script.used, c.rolls.size());
    EXPECT_EQ(composed.script.overrun, 0);
  }
}

TEST(background_test, draws_all_eight_values_before_any_topic) {
  ScriptedDraws script{values_for_rolls({5, 5, 5, 5, 5, 5, 5, 4})};
  DrawSource draws = scripted_source(script);
  const BackgroundDetails details = draw_background_details(draws, Sex::male);
  EXPECT_EQ(script.used, 8U);
  EXPECT_EQ(detail_of(details, Topic::hometown), "Choville");
  EXPECT_EQ(detail_of(details, Topic::mastery), "the bow");
  EXPECT_EQ(detail_of(details, Topic::spouse), "his childhood friend, Emma");
}

TEST(background_test, spouse_column_follows_the_sex) {
  constexpr std::string_view male[] = {"Janie the Housewife", "Lauren the Sorceress",
                                       "Lady Scarlett", "his childhood friend, Emma"};
  constexpr std::string_view female[] = {"Darius the Blacksmith", "Martin the Warrior",
                                         "Lord Emeratt", "her childhood sweetheart, Andrew"};
  for (int row = 1; row <= 4; ++row) {
    SCOPED_TRACE(row);
    for (const Sex sex : {Sex::male, Sex::female, static_cast<Sex>('m')}) {
      ScriptedDraws script{values_for_rolls({1, 1, 1, 1, 1, 1, 1, row})};
      DrawSource draws = scripted_source(script);
      EXPECT_EQ(detail_of(draw_background_details(draws, sex), Topic::spouse),
                is_male(sex) ? male[row - 1] : female[row - 1]);
    }
  }
}

TEST(background_test, repeated_topic_draws_are_discarded) {
  std::vector<int> rolls{1, 1, 1, 1, 1, 1, 1, 1, 7};
  rolls.insert(rolls.end(), 10'000, 7);
  for (const int topic : {7, 2, 7, 2, 3, 7, 3, 2, 4, 8}) {
    rolls.push_back(topic);
  }
  const Composed composed = compose_with("Tom the Rogue", Sex::male, rolls);
  EXPECT_EQ(composed.text,
            "Tom the Rogue is a master of the sword. \n"
            "He really enjoys stealing sweets. \n"
            "A notable moment in his life was defeating the forces of evil. \n"
            "His favourite song is Curses by Bleakmast. \n"
            "He is married to Janie the Housewife. ");
  EXPECT_EQ(composed.script.used, rolls.size());
}

// Tests that the capacity worked out from the tables is reached exactly, by the longest female
// paragraph, and that the longest male one, with its longer name, stays within it.
TEST(background_test, longest_paragraphs_reach_the_computed_capacity) {
  struct Case {
    std::string_view full_name;
    Sex sex;
    std::size_t length;
  };
  const Case cases[] = {
      {"Sarah the Benevolent Ruler", Sex::female, MAX_BACKGROUND_LENGTH},
      {"Maurice the Benevolent Ruler", Sex::male, longest_background(Sex::male)},
  };
  static_assert(MAX_BACKGROUND_LENGTH == 335);
  static_assert(longest_background(Sex::male) < MAX_BACKGROUND_LENGTH);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full_name);
    const Composed composed =
        compose_with(c.full_name, c.sex, concat({1, 1, 4, 2, 2, 3, 1, 4}, {3, 4, 5, 6, 8}));
    EXPECT_EQ(composed.text.size(), c.length);
  }
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A later sentence names its topic in its first three words.
std::string first_three_words(const std::string& line) {
  std::size_t end = 0;
  for (int word = 0; word < 3; ++word) {
    end = line.find(' ', end + 1);
  }
  return line.substr(0, end);
}

TEST(background_test, every_paragraph_has_five_distinct_sentences) {
  std::mt19937 generator(20261221);
  std::uniform_int_distribution<int> value(0, 32767);
  const std::string_view full_name = "Maurice the Benevolent Ruler";
  for (int run = 0; run < 5000; ++run) {
    const Sex sex = run % 2 == 0 ? Sex::male : Sex::female;
    ScriptedDraws script;
    for (int i = 0; i < 200; ++i) {
      script.values.push_back(value(generator));
    }
    DrawSource draws = scripted_source(script);
    const std::string text(view_of(compose_background(draws, full_name, sex)));
    SCOPED_TRACE(text);

    ASSERT_TRUE(text.starts_with(full_name));
    EXPECT_TRUE(text.ends_with(". "));
    EXPECT_LE(text.size(), MAX_BACKGROUND_LENGTH);
    EXPECT_EQ(count_of(text, ". "), static_cast<std::size_t>(SENTENCE_COUNT));
    EXPECT_GE(script.used, static_cast<std::size_t>(TOPIC_COUNT + SENTENCE_COUNT));
    EXPECT_EQ(script.overrun, 0);

    const std::vector<std::string> lines = lines_of(text);
    const bool opening_breaks = lines.front().ends_with("was:");
    ASSERT_EQ(lines.size(), opening_breaks ? 6U : 5U);
    std::set<std::string> later_topics;
    for (std::size_t i = opening_breaks ? 2 : 1; i < lines.size(); ++i) {
      EXPECT_TRUE(lines[i].ends_with(". "));
      later_topics.insert(first_three_words(lines[i]));
    }
    EXPECT_EQ(later_topics.size(), 4U);
  }
}

}  // namespace
}  // namespace quillmoor
