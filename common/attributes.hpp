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

enum class Attribute { strength, speed, toughness, intellect, charisma };

constexpr std::size_t ATTRIBUTE_COUNT = 5;

constexpr std::array<Attribute, ATTRIBUTE_COUNT> ATTRIBUTE_ORDER{
    Attribute::strength,  Attribute::speed,    Attribute::toughness,
    Attribute::intellect, Attribute::charisma,
};

constexpr std::array<int Attributes::*, ATTRIBUTE_COUNT> SCORE_FIELDS{
    &Attributes::strength,  &Attributes::speed,    &Attributes::toughness,
    &Attributes::intellect, &Attributes::charisma,
};

constexpr int score_of(const Attributes& attributes, Attribute which) {
  return attributes.*SCORE_FIELDS[static_cast<std::size_t>(which)];
}

}  // namespace quillmoor
