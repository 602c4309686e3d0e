#pragma once

#include <cstddef>
#include <initializer_list>
#include <random>
#include <span>
#include <vector>

#include "common/roll.hpp"

namespace quillmoor::testing {

// Hands out the listed generator values in order. Once they run out it counts upwards from 0, so
// a loop that waits for fresh values still ends, and records that the script was too short.
struct ScriptedDraws {
  std::vector<int> values;
  std::size_t used = 0;
  int seed_calls = 0;
  int draws_before_seed = 0;
  int overrun = 0;
};

inline DrawSource scripted_source(ScriptedDraws& script) {
  return DrawSource{[](void* state) { ++static_cast<ScriptedDraws*>(state)->seed_calls; },
                    [](void* state) {
                      auto& s = *static_cast<ScriptedDraws*>(state);
                      if (s.seed_calls == 0) {
                        ++s.draws_before_seed;
                      }
                      if (s.used < s.values.size()) {
                        return s.values[s.used++];
                      }
                      ++s.used;
                      return s.overrun++;
                    },
                    &script};
}

// Generator values that make roll return the given results: each value is the result minus 1.
inline std::vector<int> values_for_rolls(std::span<const int> rolls) {
  std::vector<int> values;
  for (const int result : rolls) {
    values.push_back(result - 1);
  }
  return values;
}

inline std::vector<int> values_for_rolls(std::initializer_list<int> rolls) {
  return values_for_rolls(std::span(rolls.begin(), rolls.size()));
}

// Values spread evenly over 0..largest, the range of the generators that the program meets.
inline std::vector<int> random_values(std::mt19937& generator, std::size_t count,
                                      int largest = 2147483647) {
  std::uniform_int_distribution<int> value(0, largest);
  std::vector<int> values(count);
  for (int& v : values) {
    v = value(generator);
  }
  return values;
}

}  // namespace quillmoor::testing
