#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/roll.hpp"
#include "common/sex.hpp"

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

// The longest paragraph: a 26-character name, a life moment opening it and the four longest
// sentences after it.
constexpr std::size_t MAX_BACKGROUND_LENGTH = 335;

// One drawn text per topic, indexed by topic number minus 1.
struct BackgroundDetails {
  std::array<std::string_view, TOPIC_COUNT> values;
};

constexpr std::string_view detail_of(const BackgroundDetails& details, Topic topic) {
  return details.values[static_cast<std::size_t>(topic) - 1];
}

// Draws the eight values in topic order, whether or not their topics are used: eight draws.
BackgroundDetails draw_background_details(DrawSource& draws, Sex sex);

// The full name and five sentences on five distinct topics, each ending in ". ".
std::string compose_background(DrawSource& draws, std::string_view full_name, Sex sex);

}  // namespace quillmoor
