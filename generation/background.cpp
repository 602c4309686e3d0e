#include "generation/background.hpp"

namespace quillmoor {
namespace {

constexpr auto VALUE_TEXTS = flatten(VALUE_TABLES);
constexpr auto PACKED_VALUES = pack<VALUE_TEXTS>();
constexpr auto PACKED_MALE_SPOUSES = pack<MALE_SPOUSES>();
constexpr auto PACKED_FEMALE_SPOUSES = pack<FEMALE_SPOUSES>();

}  // namespace

BackgroundDetails draw_background_details(DrawSource& draws, Sex sex) {
  constexpr std::size_t rows = std::tuple_size_v<ValueTable>;
  BackgroundDetails details{};
  for (std::size_t topic = 0; topic < VALUE_TABLES.size(); ++topic) {
    const std::size_t row = row_index(roll(draws, static_cast<int>(rows)));
    details.values[topic] = row_of(PACKED_VALUES, (topic * rows) + row);
  }
  details.values[topic_index(Topic::spouse)] =
      is_male(sex) ? roll_row(draws, PACKED_MALE_SPOUSES) : roll_row(draws, PACKED_FEMALE_SPOUSES);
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
