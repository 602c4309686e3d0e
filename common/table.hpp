#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace quillmoor {

// A drawn number 1..N selects row N of a table.
constexpr std::size_t row_index(int number) { return static_cast<std::size_t>(number - 1); }

constexpr std::size_t longest_length(std::span<const std::string_view> table) {
  std::size_t longest = 0;
  for (const std::string_view row : table) {
    longest = std::max(longest, row.size());
  }
  return longest;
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

// Packs a constant table, whose size and rows the packed form's type is computed from. Every table
// of text is packed, so an empty row, which a table of structures given too few fields has, is
// refused here once for all of them; the compiler's note names the table.
template <const auto& Table>
constexpr auto pack() {
  static_assert(std::ranges::none_of(Table, [](std::string_view row) { return row.empty(); }),
                "a row of this table is empty: fill it in, or take the row out");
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

// The rows of a table of tables, one inner table after another, Rows in all.
template <std::size_t Rows, typename Row, std::size_t Outer>
constexpr auto flatten(const std::array<std::span<const Row>, Outer>& tables) {
  std::array<Row, Rows> rows{};
  auto next = rows.begin();
  for (const std::span<const Row> table : tables) {
    next = std::ranges::copy(table, next).out;
  }
  return rows;
}

// The fields of a table of structures that hold its texts, in the order that they are packed.
template <typename Row, std::size_t F>
using TextFields = std::array<std::string_view Row::*, F>;

// The texts of a table of structures, each row's fields in the order given.
template <typename Row, std::size_t N, std::size_t F>
constexpr auto texts_by_field(const std::array<Row, N>& table, const TextFields<Row, F>& fields) {
  std::array<std::string_view, N * F> texts{};
  std::size_t next = 0;
  for (const Row& row : table) {
    for (const auto field : fields) {
      texts[next++] = row.*field;
    }
  }
  return texts;
}

// Where a row's field lies among the texts that texts_by_field gave for the same fields.
template <typename Row, std::size_t F>
constexpr std::size_t text_index(const TextFields<Row, F>& fields, std::size_t row,
                                 std::string_view Row::*field) {
  return (row * F) + static_cast<std::size_t>(std::ranges::find(fields, field) - fields.begin());
}

}  // namespace quillmoor
