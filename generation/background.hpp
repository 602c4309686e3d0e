#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "common/fixed_text.hpp"
#include "common/roll.hpp"
#include "common/sex.hpp"
#include "common/table.hpp"
#include "generation/names.hpp"

namespace quillmoor {

// Numbered as roll(8) selects them.
enum class Topic {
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
constexpr int SENTENCE_COUNT = 5;
static_assert(static_cast<int>(Topic::spouse) == TOPIC_COUNT,
              "keep the spouse the last topic: it alone has a table for each sex");

constexpr std::size_t topic_index(Topic topic) { return row_index(static_cast<int>(topic)); }

using ValueTable = std::array<std::string_view, 5>;

// One table per topic but the spouse, in topic order. "Harjel\xE9" ends in the single
// Windows-1252 byte for e acute.
constexpr auto VALUE_TABLES = std::to_array<ValueTable>({
    {"Harjel\xE9", "Gardias", "Juku", "Boornton", "Choville"},
    {"stealing sweets", "slaying hideous demons", "eating apple pies", "singing", "baking cakes"},
    {"defeating the forces of evil", "accumulating 10 million gold",
     "plunging the world into darkness", "saving a friend from certain death",
     "drawing some good artwork"},
    {"Curses by Bleakmast", "Nani jin desu ka? by Nerro-Vay", "Ye Shall See Well by Valmesse",
     "Comith Hether by Velloquen", "Anata Yume by Torimune"},
    {"making a blueberry pie", "learning to play the guitar", "playing in the Deep Wood",
     "working on a farm", "being abducted by goblins"},
    {"Dark Lord Morrin", "Dawescona", "The Union of the Shadow Kingdoms", "The Cryothis Kingdom",
     "The Gorshii Republic"},
    {"the sword", "magic", "death", "compassion", "the bow"},
});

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
  std::string_view opening;
  std::string_view later_male;
  std::string_view later_female;
};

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

constexpr std::string_view SENTENCE_END = ". ";

constexpr auto LEAD_IN_TEXTS =
    texts_by_field(LEAD_INS, &LeadIn::opening, &LeadIn::later_male, &LeadIn::later_female);
constexpr std::size_t LEAD_IN_FORMS = LEAD_IN_TEXTS.size() / LEAD_INS.size();
constexpr auto PACKED_LEAD_INS = pack<LEAD_IN_TEXTS>();

// The lead-in that a topic takes as the paragraph's sentence number sentence_index, from 0.
constexpr std::string_view lead_in_for(Topic topic, int sentence_index, Sex sex) {
  // The forms in the order of LEAD_IN_TEXTS: the opening one, then the later ones by sex.
  std::size_t form = 0;
  if (sentence_index != 0) {
    form = is_male(sex) ? 1 : 2;
  }
  return row_of(PACKED_LEAD_INS, (topic_index(topic) * LEAD_IN_FORMS) + form);
}

constexpr bool every_value_and_lead_in_filled() {
  return std::ranges::all_of(VALUE_TABLES,
                             [](const ValueTable& table) { return every_row_filled(table); }) &&
         std::ranges::none_of(LEAD_INS, [](const LeadIn& lead_in) {
           return lead_in.opening.empty() || lead_in.later_male.empty() ||
                  lead_in.later_female.empty();
         });
}

static_assert(VALUE_TABLES.size() == TOPIC_COUNT - 1,
              "give every topic but the spouse one value table in VALUE_TABLES, in topic order");
static_assert(LEAD_INS.size() == TOPIC_COUNT, "give every topic one row in LEAD_INS");
static_assert(MALE_SPOUSES.size() == FEMALE_SPOUSES.size(),
              "give both spouse tables the same number of rows: one roll selects the spouse of "
              "either sex");
static_assert(every_value_and_lead_in_filled(),
              "a value or lead-in row is empty: fill it in, or give its table one row less");

constexpr std::size_t longest_value(Topic topic, Sex sex) {
  if (topic == Topic::spouse) {
    return longest_length(is_male(sex) ? MALE_SPOUSES : FEMALE_SPOUSES);
  }
  return longest_length(VALUE_TABLES[topic_index(topic)]);
}

constexpr std::size_t longest_sentence(Topic topic, int sentence_index, Sex sex) {
  return lead_in_for(topic, sentence_index, sex).size() + longest_value(topic, sex) +
         SENTENCE_END.size();
}

// The longest paragraph for one sex: its longest name, the longest opening sentence, and the
// longest later sentences on the remaining topics.
constexpr std::size_t longest_background(Sex sex) {
  std::size_t longest_sentences = 0;
  for (int opening = 1; opening <= TOPIC_COUNT; ++opening) {
    std::array<std::size_t, TOPIC_COUNT> later{};
    for (int topic = 1; topic <= TOPIC_COUNT; ++topic) {
      later[row_index(topic)] = topic == opening ? 0 : longest_sentence(Topic{topic}, 1, sex);
    }
    std::size_t sentences = longest_sentence(Topic{opening}, 0, sex);
    for (int taken = 1; taken < SENTENCE_COUNT; ++taken) {
      auto* const longest = std::ranges::max_element(later);
      sentences += *longest;
      *longest = 0;
    }
    longest_sentences = std::max(longest_sentences, sentences);
  }
  return longest_full_name(sex) + longest_sentences;
}

constexpr std::size_t MAX_BACKGROUND_LENGTH =
    std::max(longest_background(Sex::male), longest_background(Sex::female));
static_assert(MAX_BACKGROUND_LENGTH == 335,
              "the longest paragraph is no longer 335 characters (a female one opened by a notable "
              "moment in life): the capacity follows by itself, so put the new length here and "
              "follow the checklist for changing a table in CONTRIBUTING.md");

using BackgroundText = FixedText<MAX_BACKGROUND_LENGTH>;

// One drawn text per topic, in topic order.
struct BackgroundDetails {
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
