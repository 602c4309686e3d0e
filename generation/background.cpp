/*
 * Builds the background paragraph in two stages: one value is drawn for each topic, then topics
 * are drawn until five different ones have become sentences after the full name. The values come
 * from packed tables, and the text grows in a fixed buffer.
 */
#include "generation/background.hpp"

namespace quillmoor {
namespace {

constexpr auto PACKED_HOMETOWNS = pack<HOMETOWNS>();
constexpr auto PACKED_HOBBIES = pack<HOBBIES>();
constexpr auto PACKED_LIFE_MOMENTS = pack<LIFE_MOMENTS>();
constexpr auto PACKED_SONGS = pack<SONGS>();
constexpr auto PACKED_CHILDHOOD_MEMORIES = pack<CHILDHOOD_MEMORIES>();
constexpr auto PACKED_ENEMIES = pack<ENEMIES>();
constexpr auto PACKED_MASTERIES = pack<MASTERIES>();
constexpr auto PACKED_MALE_SPOUSES = pack<MALE_SPOUSES>();
constexpr auto PACKED_FEMALE_SPOUSES = pack<FEMALE_SPOUSES>();

std::string_view roll_value(DrawSource& draws, Topic topic, Sex sex) {
  switch (topic) {
    case Topic::hometown:
      return roll_row(draws, PACKED_HOMETOWNS);
    case Topic::hobby:
      return roll_row(draws, PACKED_HOBBIES);
    case Topic::life_moment:
      return roll_row(draws, PACKED_LIFE_MOMENTS);
    case Topic::song:
      return roll_row(draws, PACKED_SONGS);
    case Topic::childhood_memory:
      return roll_row(draws, PACKED_CHILDHOOD_MEMORIES);
    case Topic::enemy:
      return roll_row(draws, PACKED_ENEMIES);
    case Topic::mastery:
      return roll_row(draws, PACKED_MASTERIES);
    // Leaves the switch for the return below, the one value that depends on the sex.
    case Topic::spouse:
      break;
  }
  return is_male(sex) ? roll_row(draws, PACKED_MALE_SPOUSES)
                      : roll_row(draws, PACKED_FEMALE_SPOUSES);
}

}  // namespace

BackgroundDetails draw_background_details(DrawSource& draws, Sex sex) {
  BackgroundDetails details{};
  for (int topic = 1; topic <= TOPIC_COUNT; ++topic) {
    // The topic order fixes which drawn value goes to which topic.
    details.values[row_index(topic)] = roll_value(draws, Topic{topic}, sex);
  }
  return details;
}

BackgroundText compose_background(DrawSource& draws, std::string_view full_name, Sex sex) {
  const BackgroundDetails details = draw_background_details(draws, sex);
  BackgroundText text;
  append(text, full_name);

  std::array<bool, TOPIC_COUNT> used{};
  int sentences = 0;
  // The number of draws varies: rolls 3, 3, 8, 1, 5, 2 take six to fill five sentences. With eight
  // topics, an unused one is left whenever the loop continues.
  while (sentences < SENTENCE_COUNT) {
    const auto topic = static_cast<Topic>(roll(draws, TOPIC_COUNT));
    bool& topic_used = used[topic_index(topic)];
    // A topic drawn again is discarded without counting, so the five sentences stay distinct.
    if (topic_used) {
      continue;
    }
    // The count still excludes this sentence, so the first one gets index 0 and the form that
    // continues the name.
    append(text, lead_in_for(topic, sentences, sex));
    append(text, detail_of(details, topic));
    append(text, SENTENCE_END);
    topic_used = true;
    ++sentences;
  }
  return text;
}

}  // namespace quillmoor
