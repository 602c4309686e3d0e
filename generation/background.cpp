#include "generation/background.hpp"

namespace quillmoor {

BackgroundDetails draw_background_details(DrawSource& draws, Sex sex) {
  BackgroundDetails details{};
  for (std::size_t topic = 0; topic < VALUE_TABLES.size(); ++topic) {
    details.values[topic] = roll_row(draws, VALUE_TABLES[topic]);
  }
  details.values[topic_index(Topic::spouse)] =
      roll_row(draws, is_male(sex) ? MALE_SPOUSES : FEMALE_SPOUSES);
  return details;
}

BackgroundText compose_background(DrawSource& draws, std::string_view full_name, Sex sex) {
  const BackgroundDetails details = draw_background_details(draws, sex);
  BackgroundText text;
  append(text, full_name);

  std::array<bool, TOPIC_COUNT> used{};
  int sentences = 0;
  while (sentences < SENTENCE_COUNT) {
    const auto topic = static_cast<Topic>(roll(draws, TOPIC_COUNT));
    bool& topic_used = used[topic_index(topic)];
    // A topic drawn again is discarded without counting, so the five sentences stay distinct.
    if (topic_used) {
      continue;
    }
    append(text, lead_in_for(topic, sentences, sex));
    append(text, detail_of(details, topic));
    append(text, SENTENCE_END);
    topic_used = true;
    ++sentences;
  }
  return text;
}

}  // namespace quillmoor
