#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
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

// The rows of a table of text laid end to end, each found by where it ends. A table of
// std::string_view holds one pointer per row, which a position-independent program relocates at
// every start and then keeps in pages of their own; this form holds none, so the program reads its
// texts from read-only data as they were linked.
template <std::size_t Rows, std::size_t Chars>
struct PackedTable {
  std::array<char, Chars> chars{};
  std::array<std::uint16_t, Rows> ends{};
};

template <std::size_t N>
constexpr std::size_t total_length(const std::array<std::string_view, N>& table) {
  std::size_t total = 0;
  for (const std::string_view row : table) {
    total += row.size();
  }
  return total;
}

// Packs a constant table, whose size and rows the packed form's type is computed from.
template <const auto& Table>
constexpr auto pack() {
  constexpr std::size_t chars = total_length(Table);
  static_assert(chars <= std::numeric_limits<std::uint16_t>::max(),
                "a packed table holds at most 65535 characters: split the table");
  PackedTable<Table.size(), chars> packed;
  std::size_t end = 0;
  for (std::size_t row = 0; row < Table.size(); ++row) {
    for (const char c : Table[row]) {
      packed.chars[end++] = c;
    }
    packed.ends[row] = static_cast<std::uint16_t>(end);
  }
  return packed;
}

template <std::size_t Rows, std::size_t Chars>
constexpr std::string_view row_of(const PackedTable<Rows, Chars>& table, std::size_t index) {
  const std::size_t begin = index == 0 ? 0 : table.ends[index - 1];
  return {table.chars.data() + begin, table.ends[index] - begin};
}

// The rows of a table of tables, one inner table after another.
template <typename Row, std::size_t Inner, std::size_t Outer>
constexpr auto flatten(const std::array<std::array<Row, Inner>, Outer>& table) {
  std::array<Row, Inner * Outer> rows{};
  for (std::size_t outer = 0; outer < Outer; ++outer) {
    std::ranges::copy(table[outer], rows.begin() + static_cast<std::ptrdiff_t>(outer * Inner));
  }
  return rows;
}

// The texts of a table of structures, each row's fields in the order given.
template <typename Row, std::size_t N, typename... Fields>
constexpr auto texts_by_field(const std::array<Row, N>& table, Fields... fields) {
  std::array<std::string_view, N * sizeof...(Fields)> texts{};
  std::size_t next = 0;
  for (const Row& row : table) {
    ((texts[next++] = row.*fields), ...);
  }
  return texts;
}

}  // namespace quillmoor
