#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace quillmoor {

// A drawn number 1..N selects row N of a table; every table lookup goes through here.
constexpr std::size_t row_index(int number) { return static_cast<std::size_t>(number - 1); }

template <std::size_t N>
constexpr std::size_t longest_length(const std::array<std::string_view, N>& table) {
  std::size_t longest = 0;
  for (const std::string_view row : table) {
    longest = std::max(longest, row.size());
  }
  return longest;
}

// A nested table given too few rows compiles with empty ones; this lets a static_assert refuse it.
template <std::size_t N>
constexpr bool every_row_filled(const std::array<std::string_view, N>& table) {
  return std::ranges::none_of(table, [](std::string_view row) { return row.empty(); });
}

}  // namespace quillmoor
