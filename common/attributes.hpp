/*
 * Keeps five scores as named fields that can also be reached by number: an Attribute's value is
 * its index in SCORE_FIELDS, and score_of applies the member pointer found there. The struct, the
 * enum and both tables have to change together; size assertions stop a build in which a table
 * lacks a score.
 */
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

constexpr auto SCORE_FIELDS = std::to_array({
    &Attributes::strength,
    &Attributes::speed,
    &Attributes::toughness,
    &Attributes::intellect,
    &Attributes::charisma,
});

constexpr std::size_t ATTRIBUTE_COUNT = SCORE_FIELDS.size();

constexpr auto ATTRIBUTE_ORDER = std::to_array({
    Attribute::strength,
    Attribute::speed,
    Attribute::toughness,
    Attribute::intellect,
    Attribute::charisma,
});

constexpr bool fields_follow_the_order() {
  for (std::size_t i = 0; i < ATTRIBUTE_COUNT; ++i) {
    if (SCORE_FIELDS[i] == nullptr || static_cast<std::size_t>(ATTRIBUTE_ORDER[i]) != i) {
      return false;
    }
  }
  return true;
}

// A sixth int field without its pointer makes this six ints against five.
static_assert(sizeof(Attributes) == ATTRIBUTE_COUNT * sizeof(int),
              "every score needs its field in SCORE_FIELDS");
static_assert(ATTRIBUTE_ORDER.size() == ATTRIBUTE_COUNT,
              "give every attribute one row in ATTRIBUTE_ORDER");
static_assert(fields_follow_the_order(),
              "list the fields in SCORE_FIELDS in the order of ATTRIBUTE_ORDER");

// Attribute::charisma has the value 4, so it reads the fifth pointer.
constexpr int score_of(const Attributes& attributes, Attribute which) {
  return attributes.*SCORE_FIELDS[static_cast<std::size_t>(which)];
}

}  // namespace quillmoor
