/*
 * Holds the texts of the background paragraph and works out at compile time how long that
 * paragraph can get. A topic's number selects its value table and its row of lead-ins, and the
 * sentence's position and the character's sex select the form of the lead-in. The length functions
 * go through the same tables and lead-ins as the drawing code, so BackgroundText gets its capacity
 * from the texts themselves and follows when a row changes.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "common/fixed_text.hpp"
#include "common/roll.hpp"
#include "common/sex.hpp"
#include "common/table.hpp"
#include "generation/names.hpp"

namespace quillmoor {

// Numbered as roll(8) selects them.
enum class Topic {
  // Starts at 1 so that a roll casts straight to a topic. The order is also that of the rows in
  // LEAD_INS and of the value draws, so moving a name means moving its row too.
  hometown = 1,
  hobby,
  life_moment,
  song,
  childhood_memory,
  enemy,
  mastery,
  spouse,
};

constexpr int TOPIC_COUNT = 8;
// Must not exceed TOPIC_COUNT: compose_background discards repeated topics and would never find
// enough different ones.
constexpr int SENTENCE_COUNT = 5;
static_assert(static_cast<int>(Topic::spouse) == TOPIC_COUNT,
              "number the topics 1 to TOPIC_COUNT, as roll(TOPIC_COUNT) selects them");

// Turns the 1-based topic into an array index: spouse, 8, gives 7.
constexpr std::size_t topic_index(Topic topic) { return row_index(static_cast<int>(topic)); }

// One table per topic, each drawn with a roll sized from it. "Harjel\xE9" ends in the single
// Windows-1252 byte for e acute.
constexpr auto HOMETOWNS = std::to_array<std::string_view>({
    "Harjel\xE9",
    "Gardias",
    "Juku",
    "Boornton",
    "Choville",
});

// The number of rows decides what a drawn value selects: 7 gives 7 % 5 + 1 = 3, "eating apple
// pies", but with a sixth row it would give 7 % 6 + 1 = 2, "slaying hideous demons".
constexpr auto HOBBIES = std::to_array<std::string_view>({
    "stealing sweets",
    "slaying hideous demons",
    "eating apple pies",
    "singing",
    "baking cakes",
});

constexpr auto LIFE_MOMENTS = std::to_array<std::string_view>({
    "defeating the forces of evil",
    "accumulating 10 million gold",
    "plunging the world into darkness",
    "saving a friend from certain death",
    "drawing some good artwork",
});

constexpr auto SONGS = std::to_array<std::string_view>({
    "Curses by Bleakmast",
    "Nani jin desu ka? by Nerro-Vay",
    "Ye Shall See Well by Valmesse",
    "Comith Hether by Velloquen",
    "Anata Yume by Torimune",
});

constexpr auto CHILDHOOD_MEMORIES = std::to_array<std::string_view>({
    "making a blueberry pie",
    "learning to play the guitar",
    "playing in the Deep Wood",
    "working on a farm",
    "being abducted by goblins",
});

constexpr auto ENEMIES = std::to_array<std::string_view>({
    "Dark Lord Morrin",
    "Dawescona",
    "The Union of the Shadow Kingdoms",
    "The Cryothis Kingdom",
    "The Gorshii Republic",
});

constexpr auto MASTERIES = std::to_array<std::string_view>({
    "the sword",
    "magic",
    "death",
    "compassion",
    "the bow",
});

// Named by the character's sex, not the spouse's: a male character draws from this table.
constexpr auto MALE_SPOUSES = std::to_array<std::string_view>({
    "Janie the Housewife",
    "Lauren the Sorceress",
    "Lady Scarlett",
    "his childhood friend, Emma",
});

constexpr auto FEMALE_SPOUSES = std::to_array<std::string_view>({
    "Darius the Blacksmith",
    "Martin the Warrior",
    "Lord Emeratt",
    "her childhood sweetheart, Andrew",
});

// The opening form follows the full name directly; the later forms start a line of their own.
struct LeadIn {
  // Has no pronoun, so one form serves both sexes.
  std::string_view opening;
  std::string_view later_male;
  std::string_view later_female;
};

// Rows are found by position alone, so a row out of topic order would join a lead-in to another
// topic's value.
constexpr auto LEAD_INS = std::to_array<LeadIn>({
    {.opening = "'s hometown is ",
     .later_male = "\nHis hometown is ",
     .later_female = "\nHer hometown is "},
    {.opening = " really enjoys ",
     .later_male = "\nHe really enjoys ",
     .later_female = "\nShe really enjoys "},
    {.opening = "'s most notable moment in life was:\n",
     .later_male = "\nA notable moment in his life was ",
     .later_female = "\nA notable moment in her life was "},
    {.opening = "'s favourite song is ",
     .later_male = "\nHis favourite song is ",
     .later_female = "\nHer favourite song is "},
    {.opening = "'s best moment as a child was:\n",
     .later_male = "\nHis best moment as a child was ",
     .later_female = "\nHer best moment as a child was "},
    {.opening = " fought in the battle against ",
     .later_male = "\nHe fought in the battle against ",
     .later_female = "\nShe fought in the battle against "},
    {.opening = " is a master of ",
     .later_male = "\nHe is the master of ",
     .later_female = "\nShe is the master of "},
    {.opening = " is married to ",
     .later_male = "\nHe is married to ",
     .later_female = "\nShe is married to "},
});

// The space stays in the text even where a line break or the end of the paragraph follows, so it
// counts towards the length.
constexpr std::string_view SENTENCE_END = ". ";

// Both the flattening and text_index use this order, which keeps them in step. A form left out
// here would not be found, and text_index would then land on the next row's first text.
constexpr TextFields<LeadIn, 3> LEAD_IN_FIELDS{&LeadIn::opening, &LeadIn::later_male,
                                               &LeadIn::later_female};
constexpr auto LEAD_IN_TEXTS = texts_by_field(LEAD_INS, LEAD_IN_FIELDS);
constexpr auto PACKED_LEAD_INS = pack<LEAD_IN_TEXTS>();

// The lead-in that a topic takes as the paragraph's sentence number sentence_index, from 0.
constexpr std::string_view lead_in_for(Topic topic, int sentence_index, Sex sex) {
  std::string_view LeadIn::*form = &LeadIn::opening;
  if (sentence_index != 0) {
    form = is_male(sex) ? &LeadIn::later_male : &LeadIn::later_female;
  }
  // For mastery as a later sentence about a woman, the row is 6 and the form is 2, so the index is
  // 6 * 3 + 2 = 20, "\nShe is the master of ".
  return row_of(PACKED_LEAD_INS, text_index(LEAD_IN_FIELDS, topic_index(topic), form));
}

static_assert(LEAD_INS.size() == TOPIC_COUNT,
              "LEAD_INS holds one row per topic, in topic order: it takes a row only with a new "
              "topic");
static_assert(MALE_SPOUSES.size() == FEMALE_SPOUSES.size(),
              "give MALE_SPOUSES and FEMALE_SPOUSES the same number of rows: one roll selects the "
              "spouse of either sex");

// The table that a topic's value is drawn from.
constexpr std::span<const std::string_view> values_of(Topic topic, Sex sex) {
  // Each topic has to name the table that roll_value draws from, or the capacity would be computed
  // from the wrong texts.
  switch (topic) {
    case Topic::hometown:
      return HOMETOWNS;
    case Topic::hobby:
      return HOBBIES;
    case Topic::life_moment:
      return LIFE_MOMENTS;
    case Topic::song:
      return SONGS;
    case Topic::childhood_memory:
      return CHILDHOOD_MEMORIES;
    case Topic::enemy:
      return ENEMIES;
    case Topic::mastery:
      return MASTERIES;
    case Topic::spouse:
      break;
  }
  return is_male(sex) ? std::span<const std::string_view>(MALE_SPOUSES) : FEMALE_SPOUSES;
}

constexpr std::size_t longest_value(Topic topic, Sex sex) {
  return longest_length(values_of(topic, sex));
}

constexpr std::size_t longest_sentence(Topic topic, int sentence_index, Sex sex) {
  // An opening sentence on the hometown takes at most 15 + 8 + 2 = 25 characters.
  return lead_in_for(topic, sentence_index, sex).size() + longest_value(topic, sex) +
         SENTENCE_END.size();
}

// The longest paragraph for one sex: its longest name, the longest opening sentence, and the
// longest later sentences on the remaining topics.
constexpr std::size_t longest_background(Sex sex) {
  std::size_t longest_sentences = 0;
  // Tries every topic as the opening one, since its opening and later forms differ in length.
  for (int opening = 1; opening <= TOPIC_COUNT; ++opening) {
    std::array<std::size_t, TOPIC_COUNT> later{};
    for (int topic = 1; topic <= TOPIC_COUNT; ++topic) {
      // The opening topic counts as 0 because it cannot be used twice. Index 1 stands for every
      // later position, as lead_in_for only tells 0 from the rest.
      later[row_index(topic)] = topic == opening ? 0 : longest_sentence(Topic{topic}, 1, sex);
    }
    std::size_t sentences = longest_sentence(Topic{opening}, 0, sex);
    for (int taken = 1; taken < SENTENCE_COUNT; ++taken) {
      // Takes the longest remaining sentence four times and sets it to 0 so that it is not taken
      // again. The lengths do not depend on each other, so this gives the largest sum.
      auto* const longest = std::ranges::max_element(later);
      sentences += *longest;
      *longest = 0;
    }
    longest_sentences = std::max(longest_sentences, sentences);
  }
  return longest_full_name(sex) + longest_sentences;
}

// One buffer type serves both sexes, so it takes the larger bound.
constexpr std::size_t MAX_BACKGROUND_LENGTH =
    std::max(longest_background(Sex::male), longest_background(Sex::female));
static_assert(MAX_BACKGROUND_LENGTH > MAX_FULL_NAME_LENGTH + (SENTENCE_COUNT * SENTENCE_END.size()),
              "the paragraph holds the longest name and five sentences after it");

using BackgroundText = FixedText<MAX_BACKGROUND_LENGTH>;

// One drawn text per topic, in topic order.
struct BackgroundDetails {
  // Views into the packed tables, which last as long as the program, so no text is copied here.
  std::array<std::string_view, TOPIC_COUNT> values;
};

constexpr std::string_view detail_of(const BackgroundDetails& details, Topic topic) {
  return details.values[topic_index(topic)];
}

// Draws the eight values in topic order, whether or not their topics are used: eight draws.
BackgroundDetails draw_background_details(DrawSource& draws, Sex sex);

// The full name and five sentences on five distinct topics, each ending in ". ".
BackgroundText compose_background(DrawSource& draws, std::string_view full_name, Sex sex);

}  // namespace quillmoor
