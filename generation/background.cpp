#include "generation/background.hpp"

namespace quillmoor {
namespace {

using ValueTable = std::array<std::string_view, 5>;

// Indexed by topic number minus 1, for every topic but the spouse. "Harjel\xE9" ends in the
// single Windows-1252 byte for e acute.
constexpr std::array<ValueTable, TOPIC_COUNT - 1> VALUE_TABLES{{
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
}};

constexpr std::array<std::string_view, 4> MALE_SPOUSES{
    "Janie the Housewife", "Lauren the Sorceress", "Lady Scarlett", "his childhood friend, Emma"};

constexpr std::array<std::string_view, 4> FEMALE_SPOUSES{"Darius the Blacksmith",
                                                         "Martin the Warrior", "Lord Emeratt",
                                                         "her childhood sweetheart, Andrew"};

// The opening form follows the full name directly; the later forms start a line of their own.
struct LeadIn {
  std::string_view opening;
  std::string_view later_male;
  std::string_view later_female;
};

constexpr std::array<LeadIn, TOPIC_COUNT> LEAD_INS{{
    {"'s hometown is ", "\nHis hometown is ", "\nHer hometown is "},
    {" really enjoys ", "\nHe really enjoys ", "\nShe really enjoys "},
    {"'s most notable moment in life was:\n", "\nA notable moment in his life was ",
     "\nA notable moment in her life was "},
    {"'s favourite song is ", "\nHis favourite song is ", "\nHer favourite song is "},
    {"'s best moment as a child was:\n", "\nHis best moment as a child was ",
     "\nHer best moment as a child was "},
    {" fought in the battle against ", "\nHe fought in the battle against ",
     "\nShe fought in the battle against "},
    {" is a master of ", "\nHe is the master of ", "\nShe is the master of "},
    {" is married to ", "\nHe is married to ", "\nShe is married to "},
}};

constexpr std::string_view SENTENCE_END = ". ";

std::string_view lead_in_for(Topic topic, int sentence_index, Sex sex) {
  const LeadIn& lead_in = LEAD_INS[static_cast<std::size_t>(topic) - 1];
  if (sentence_index == 0) {
    return lead_in.opening;
  }
  return is_male(sex) ? lead_in.later_male : lead_in.later_female;
}

}  // namespace

BackgroundDetails draw_background_details(DrawSource& draws, Sex sex) {
  BackgroundDetails details{};
  for (std::size_t topic = 0; topic < VALUE_TABLES.size(); ++topic) {
    details.values[topic] = roll_row(draws, VALUE_TABLES[topic]);
  }
  details.values[TOPIC_COUNT - 1] = roll_row(draws, is_male(sex) ? MALE_SPOUSES : FEMALE_SPOUSES);
  return details;
}

std::string compose_background(DrawSource& draws, std::string_view full_name, Sex sex) {
  const BackgroundDetails details = draw_background_details(draws, sex);
  std::string text;
  text.reserve(MAX_BACKGROUND_LENGTH);
  text.append(full_name);

  std::array<bool, TOPIC_COUNT> used{};
  int sentences = 0;
  while (sentences < SENTENCE_COUNT) {
    const auto topic = static_cast<Topic>(roll(draws, TOPIC_COUNT));
    bool& topic_used = used[static_cast<std::size_t>(topic) - 1];
    // A topic drawn again is discarded without counting, so the five sentences stay distinct.
    if (topic_used) {
      continue;
    }
    text.append(lead_in_for(topic, sentences, sex))
        .append(detail_of(details, topic))
        .append(SENTENCE_END);
    topic_used = true;
    ++sentences;
  }
  return text;
}

}  // namespace quillmoor
