/*
 * Checks the background paragraph, from the eight value draws through the choice of five different
 * topics to the finished text. Most tests script the rolls, compose a paragraph and compare it
 * with one rebuilt from the same tables by a plain helper. The rolls follow the order that the
 * code draws in: one value for each topic, then topics until five have been found. Further tests
 * try the longest texts against the computed capacity and check the shape of paragraphs made from
 * random values.
 */
#include "generation/background.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "scripted_draws.hpp"

namespace quillmoor {
namespace {

using testing::scripted_source;
using testing::ScriptedDraws;
using testing::values_for_rolls;

// Keeps the script beside the text so that a test can see afterwards how many draws were used and
// whether the script ran out.
struct Composed {
  std::string text;
  ScriptedDraws script;
};

Composed compose_with(std::string_view full_name, Sex sex, const std::vector<int>& rolls) {
  Composed composed;
  composed.script.values = values_for_rolls(rolls);
  // The source works on the script inside the result, so the counters returned to the caller are
  // those of this run.
  DrawSource draws = scripted_source(composed.script);
  // Assigning to a string copies the characters while the temporary paragraph still exists;
  // keeping the view instead would leave it dangling.
  composed.text = view_of(compose_background(draws, full_name, sex));
  return composed;
}

// Takes the row as a roll, counted from 1, and reads the column for the sex, which matters for the
// spouse topic.
std::string_view value_row(Topic topic, Sex sex, int row) {
  return values_of(topic, sex)[row_index(row)];
}

// The paragraph that the tables make: the full name, then a sentence on each topic in the order
// given, each with the row that the topic's own value draw selected.
std::string paragraph_of(std::string_view full_name, Sex sex, const std::vector<int>& value_rolls,
                         std::initializer_list<Topic> topics) {
  std::string text(full_name);
  for (const Topic topic : topics) {
    const LeadIn& lead_in = LEAD_INS[topic_index(topic)];
    // Until the first sentence is added the text is just the name, so equal sizes mark the
    // opening. Later sentences use the lead-in for the sex instead.
    const bool opening = text.size() == full_name.size();
    text.append(opening ? lead_in.opening
                        : (is_male(sex) ? lead_in.later_male : lead_in.later_female));
    text.append(value_row(topic, sex, value_rolls[topic_index(topic)]));
    text.append(SENTENCE_END);
  }
  return text;
}

// The first list is taken by value, so the caller's value rolls stay as they were and can still be
// used to build the expected text.
std::vector<int> concat(std::vector<int> values, const std::vector<int>& topics) {
  values.insert(values.end(), topics.begin(), topics.end());
  return values;
}

TEST(background_test, composes_the_paragraph_from_the_drawn_rows) {
  using enum Topic;
  struct Case {
    const char* label;
    std::string_view full_name;
    Sex sex;
    std::vector<int> value_rolls;
    std::vector<int> topic_rolls;
    std::initializer_list<Topic> sentences;
  };
  // In the first case the topic rolls are 7, 1, 7, 8, 4, 2. The second 7 repeats mastery and is
  // dropped, so six rolls give five sentences. Mastery is topic 7 and therefore takes its row from
  // the seventh value roll, 2, wherever its sentence stands.
  const Case cases[] = {
      {"the second 7 is discarded",
       "Jack the Gambler",
       Sex::male,
       {3, 4, 5, 1, 4, 2, 2, 3},
       {7, 1, 7, 8, 4, 2},
       {mastery, hometown, spouse, song, hobby}},
      {"a childhood memory opening breaks the first line",
       "Humble Karen",
       Sex::female,
       {1, 1, 1, 1, 5, 1, 1, 1},
       {5, 1, 2, 3, 4},
       {childhood_memory, hometown, hobby, life_moment, song}},
      {"a life moment opening breaks the first line",
       "Owen the Rogue",
       Sex::male,
       {5, 5, 4, 5, 5, 5, 5, 4},
       {3, 6, 5, 7, 8},
       {life_moment, enemy, childhood_memory, mastery, spouse}},
      {"a possessive opening follows any last word",
       "Rogue Ruby",
       Sex::female,
       {2, 2, 2, 2, 2, 2, 2, 2},
       {1, 8, 6, 2, 3},
       {hometown, spouse, enemy, hobby, life_moment}},
      {"a female character gets the female column and lead-ins",
       "Jane the Humble",
       Sex::female,
       {3, 3, 3, 3, 3, 3, 3, 4},
       {4, 7, 5, 6, 8},
       {song, mastery, childhood_memory, enemy, spouse}},
      {"openings of the other topics",
       "Gambler Tom",
       Sex::male,
       {4, 4, 4, 4, 4, 4, 4, 1},
       {2, 6, 7, 8, 1},
       {hobby, enemy, mastery, spouse, hometown}},
      {"a spouse opening",
       "Chris the Lone Warrior",
       Sex::male,
       {5, 1, 1, 5, 1, 4, 1, 2},
       {8, 6, 4, 1, 2},
       {spouse, enemy, song, hometown, hobby}},
      {"an enemy opening",
       "Bloodthirtsy Alice",
       Sex::female,
       {1, 1, 1, 1, 1, 1, 1, 3},
       {6, 8, 1, 2, 3},
       {enemy, spouse, hometown, hobby, life_moment}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<int> rolls = concat(c.value_rolls, c.topic_rolls);
    const Composed composed = compose_with(c.full_name, c.sex, rolls);
    EXPECT_EQ(composed.text, paragraph_of(c.full_name, c.sex, c.value_rolls, c.sentences));
    // Together these two checks show that composing took exactly the scripted draws: none was left
    // over and none was asked for beyond the end.
    EXPECT_EQ(composed.script.used, rolls.size());
    EXPECT_EQ(composed.script.overrun, 0);
  }
}

TEST(background_test, draws_all_eight_values_before_any_topic) {
  // The rolls are not all alike, so a value stored under a wrong topic is likely to show. Hometown
  // takes the first roll, 5, which is index 4, and childhood memory takes the fifth, 1, which is
  // index 0.
  ScriptedDraws script{values_for_rolls({5, 4, 3, 2, 1, 5, 4, 3})};
  DrawSource draws = scripted_source(script);
  const BackgroundDetails details = draw_background_details(draws, Sex::male);
  EXPECT_EQ(script.used, 8U);
  EXPECT_EQ(detail_of(details, Topic::hometown), HOMETOWNS[4]);
  EXPECT_EQ(detail_of(details, Topic::childhood_memory), CHILDHOOD_MEMORIES[0]);
  EXPECT_EQ(detail_of(details, Topic::mastery), MASTERIES[3]);
  EXPECT_EQ(detail_of(details, Topic::spouse), MALE_SPOUSES[2]);
}

TEST(background_test, spouse_column_follows_the_sex) {
  // One row count serves both sexes, as a spouse roll selects the same row number in either
  // column.
  for (int row = 1; row <= static_cast<int>(MALE_SPOUSES.size()); ++row) {
    SCOPED_TRACE(row);
    for (const Sex sex : {Sex::male, Sex::female}) {
      // The other seven values stay on row 1 while the eighth roll, the spouse, walks through the
      // table.
      ScriptedDraws script{values_for_rolls({1, 1, 1, 1, 1, 1, 1, row})};
      DrawSource draws = scripted_source(script);
      EXPECT_EQ(detail_of(draw_background_details(draws, sex), Topic::spouse),
                value_row(Topic::spouse, sex, row));
    }
  }
}

TEST(background_test, repeated_topic_draws_are_discarded) {
  const std::vector<int> value_rolls{1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<int> rolls = concat(value_rolls, {7});
  // Topic 7 is already chosen, so each of these 10,000 rolls must be discarded. A limit on the
  // number of tries would end the search too early and fail the test.
  rolls.insert(rolls.end(), 10'000, 7);
  // The first 2, 3, 4 and 8 are new and the other six rolls are repeats. The 8 comes last and
  // completes the five topics, so the script must be used to its very end.
  for (const int topic : {7, 2, 7, 2, 3, 7, 3, 2, 4, 8}) {
    rolls.push_back(topic);
  }
  const Composed composed = compose_with("Tom the Rogue", Sex::male, rolls);
  using enum Topic;
  EXPECT_EQ(composed.text, paragraph_of("Tom the Rogue", Sex::male, value_rolls,
                                        {mastery, hobby, life_moment, song, spouse}));
  EXPECT_EQ(composed.script.used, rolls.size());
}

// The row of a table that is longest, as a roll that selects it.
int longest_roll(std::span<const std::string_view> table) {
  // Comparing by size finds the longest row, the first one if several are equally long. Adding 1
  // turns its index into the roll that selects it.
  return static_cast<int>(std::ranges::max_element(table, {}, &std::string_view::size) -
                          table.begin()) +
         1;
}

// Tries every opening topic with every set of four later ones, each on its longest value after
// the longest name: the longest of all reaches the capacity worked out from the tables exactly.
TEST(background_test, longest_paragraphs_reach_the_computed_capacity) {
  std::size_t longest_of_both = 0;
  for (const Sex sex : {Sex::male, Sex::female}) {
    SCOPED_TRACE(is_male(sex) ? "male" : "female");
    // Both tables have the same type, so the reference binds to the chosen table itself and no
    // copy is made.
    const auto& first_names = is_male(sex) ? MALE_FIRST_NAMES : FEMALE_FIRST_NAMES;
    // Putting the first name first gives the longer name, since its join has 5 characters and the
    // other has 1.
    const FullName name = compose_full_name(NameOrder::first_the_title,
                                            first_names[row_index(longest_roll(first_names))],
                                            TITLES[row_index(longest_roll(TITLES))]);
    std::vector<int> value_rolls;
    // Topics are numbered from 1 in the order of their value draws, so this list can be used
    // directly as the first eight rolls.
    for (int topic = 1; topic <= TOPIC_COUNT; ++topic) {
      value_rolls.push_back(longest_roll(values_of(Topic{topic}, sex)));
    }
    std::size_t longest = 0;
    for (int opening = 1; opening <= TOPIC_COUNT; ++opening) {
      // Each number is read as a set of topics, with bit 0 for topic 1. With opening 1, the number
      // 30 has bits 1 to 4 set and gives the topics 1, 2, 3, 4, 5. The opening's own bit is
      // ignored, so each valid list comes up twice, which costs time but does not change the
      // maximum.
      for (int later_set = 0; later_set < (1 << TOPIC_COUNT); ++later_set) {
        std::vector<int> topics{opening};
        for (int topic = 1; topic <= TOPIC_COUNT; ++topic) {
          if ((later_set & (1 << (topic - 1))) != 0 && topic != opening) {
            topics.push_back(topic);
          }
        }
        // Just the sets with four topics besides the opening make a full paragraph; others would
        // script too few or too many topic rolls.
        if (topics.size() != static_cast<std::size_t>(SENTENCE_COUNT)) {
          continue;
        }
        // One order of the later topics is enough, because a later lead-in depends on the topic
        // and the sex and not on its place in the paragraph.
        longest = std::max(
            longest, compose_with(view_of(name), sex, concat(value_rolls, topics)).text.size());
      }
    }
    // Equality makes the test fail for a capacity that is too large as well as for one that is too
    // small.
    EXPECT_EQ(longest, longest_background(sex));
    longest_of_both = std::max(longest_of_both, longest);
  }
  // The buffer is shared by both sexes, so it must match the longer of the two results.
  EXPECT_EQ(longest_of_both, BackgroundText{}.chars.size());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // Reading by lines removes each line break and adds no empty entry for a break at the very end,
  // so the size is the number of printed lines.
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  // Each search starts one character after the last match, which guarantees progress and ends when
  // nothing more is found.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A later sentence names its topic in its first three words.
std::string first_three_words(const std::string& line) {
  // Each search starts just after the space found before, so the third one marks the end of the
  // third word: "His hometown is Juku. " gives "His hometown is". The line must contain at least
  // three spaces.
  std::size_t end = 0;
  for (int word = 0; word < 3; ++word) {
    end = line.find(' ', end + 1);
  }
  return line.substr(0, end);
}

TEST(background_test, every_paragraph_has_five_distinct_sentences) {
  // The fixed seed makes the generator give the same numbers on each run, so a failing paragraph
  // can be produced again.
  std::mt19937 generator(20261221);
  const std::string_view full_name = "Maurice the Benevolent Ruler";
  for (int run = 0; run < 5000; ++run) {
    const Sex sex = run % 2 == 0 ? Sex::male : Sex::female;
    // The Windows C runtime's generator gives values up to 32767.
    ScriptedDraws script{testing::random_values(generator, 200, 32767)};
    DrawSource draws = scripted_source(script);
    const std::string text(view_of(compose_background(draws, full_name, sex)));
    SCOPED_TRACE(text);

    ASSERT_TRUE(text.starts_with(full_name));
    EXPECT_TRUE(text.ends_with(". "));
    EXPECT_LE(text.size(), MAX_BACKGROUND_LENGTH);
    EXPECT_EQ(count_of(text, ". "), static_cast<std::size_t>(SENTENCE_COUNT));
    // Eight values and five topics need at least 13 draws; each repeated topic adds one more.
    EXPECT_GE(script.used, static_cast<std::size_t>(TOPIC_COUNT + SENTENCE_COUNT));
    // Eight of the 200 values go to the details, which leaves 192 for finding five topics. An
    // overrun would mean that the paragraph no longer rests on the random values alone.
    EXPECT_EQ(script.overrun, 0);

    const std::vector<std::string> lines = lines_of(text);
    // Only an opening form that ends in a line break leaves the first line without a sentence end.
    const bool opening_breaks = !lines.front().ends_with(". ");
    // Five sentences take one line each, and an opening that breaks after its lead-in takes one
    // more.
    ASSERT_EQ(lines.size(), opening_breaks ? 6U : 5U);
    std::set<std::string> later_topics;
    for (std::size_t i = opening_breaks ? 2 : 1; i < lines.size(); ++i) {
      EXPECT_TRUE(lines[i].ends_with(". "));
      later_topics.insert(first_three_words(lines[i]));
    }
    // A set keeps equal entries once, so a topic used twice among the later sentences would leave
    // fewer than four.
    EXPECT_EQ(later_topics.size(), 4U);
  }
}

}  // namespace
}  // namespace quillmoor
