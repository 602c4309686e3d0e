#pragma once

#include <array>
#include <cstddef>

namespace quillmoor {

// Five signed scores; their order is the order of the draws, the adjustment and the report.
struct Attributes {
  int strength = 0;
  int speed = 0;
  int toughness = 0;
  int intellect = 0;
  int charisma = 0;
};

// Every score lies in SCORE_MIN..SCORE_MAX once it is drawn.
constexpr int SCORE_MIN = 1;
constexpr int SCORE_MAX = 10;

// Names a score by its place in the order.
enum class Attribute { strength, speed, toughness, intellect, charisma };

constexpr auto SCORE_FIELDS = std::to_array({
    &Attributes::strength,
    &Attributes::speed,
    &Attributes::toughness,
    &Attributes::intellect,
    &Attributes::charisma,
});

constexpr std::size_t ATTRIBUTE_COUNT = SCORE_FIELDS.size();

static_assert(sizeof(Attributes) == ATTRIBUTE_COUNT * sizeof(int),
              "every score needs its field in SCORE_FIELDS");
static_assert(static_cast<std::size_t>(Attribute::charisma) + 1 == ATTRIBUTE_COUNT,
              "every score needs its name in Attribute, in the order of SCORE_FIELDS");

constexpr Attribute attribute_at(std::size_t index) { return static_cast<Attribute>(index); }

constexpr int score_of(const Attributes& attributes, Attribute which) {
  return attributes.*SCORE_FIELDS[static_cast<std::size_t>(which)];
}

}  // namespace quillmoor
