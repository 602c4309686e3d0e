#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quillmoor {

// A text held in place, so that a run needs no heap. Each capacity is computed from the tables
// whose rows fill it, so a text never has to be cut short; should one ever be, it keeps what fits
// instead of writing past its array.
template <std::size_t Capacity>
struct FixedText {
  std::array<char, Capacity> chars{};
  std::size_t length = 0;
};

template <std::size_t Capacity>
constexpr void append(FixedText<Capacity>& text, std::string_view part) {
  const std::size_t room = Capacity - text.length;
  const std::size_t count = part.size() < room ? part.size() : room;
  for (std::size_t i = 0; i < count; ++i) {
    text.chars[text.length + i] = part[i];
  }
  text.length += count;
}

template <std::size_t Capacity>
constexpr std::string_view view_of(const FixedText<Capacity>& text) {
  return {text.chars.data(), text.length};
}

}  // namespace quillmoor
