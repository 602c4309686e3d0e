/*
 * Checks that the seedable generators reproduce known C runtime sequences. Where the C library is
 * the reference, it and the generator get the same seed and 100 draws are compared in step;
 * elsewhere the expected values are listed. Seeding comes before drawing, since each draw advances
 * the state. The last test draws through a DrawSource, which points at the generator and so shares
 * its position.
 */
#include "tools/seed_sources.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace quillmoor::tools {
namespace {

#ifdef __GLIBC__
// Across the edges of the seed's width.
TEST(seed_sources_test, reentrant_glibc_source_matches_srand_and_rand) {
  GlibcGenerator generator;
  // One start serves the whole loop: it ties the data to the state array, which seed_glibc then
  // refills for each seed.
  start_glibc(generator);
  for (const std::uint32_t seed : {0U, 1U, 2147483648U, 4294967295U, 1766318400U}) {
    SCOPED_TRACE(seed);
    std::srand(seed);
    seed_glibc(generator, seed);
    for (int draw = 0; draw < 100; ++draw) {
      ASSERT_EQ(next_glibc_value(generator), std::rand()) << "draw " << draw;
    }
  }
}
#endif

TEST(seed_sources_test, windows_source_follows_the_published_definition) {
  MsvcrtGenerator generator;
  seed_msvcrt(generator, 1);
  constexpr std::array<int, 10> EXPECTED{41,    18467, 6334,  26500, 19169,
                                         15724, 11478, 29358, 26962, 24464};
  for (const int expected : EXPECTED) {
    EXPECT_EQ(next_msvcrt_value(generator), expected);
  }
}

// Seeds 0 and 1 differ, and seed 2 follows seed 1 by one value, since the state starts at the
// seed minus 1.
TEST(seed_sources_test, musl_source_follows_the_published_definition) {
  struct Case {
    std::uint32_t seed;
    std::array<int, 4> expected;
  };
  // Seed 1 gives state 0, so the first step makes the state 1, whose bits 33..63 are 0.
  constexpr Case cases[] = {
      {1, {0, 740882966, 1616430695, 1708849955}},
      {0, {2049033599, 2025915578, 1407788582, 829275321}},
      {2, {740882966, 1616430695, 1708849955, 1669437588}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    MuslGenerator generator;
    seed_musl(generator, c.seed);
    for (const int expected : c.expected) {
      EXPECT_EQ(next_musl_value(generator), expected);
    }
  }
}

#ifdef QUILLMOOR_C_LIBRARY_IS_MUSL
TEST(seed_sources_test, musl_source_matches_srand_and_rand) {
  for (const std::uint32_t seed : {0U, 1U, 2147483648U, 4294967295U, 1766318400U}) {
    SCOPED_TRACE(seed);
    std::srand(seed);
    MuslGenerator generator;
    seed_musl(generator, seed);
    for (int draw = 0; draw < 100; ++draw) {
      ASSERT_EQ(next_musl_value(generator), std::rand()) << "draw " << draw;
    }
  }
}
#endif

TEST(seed_sources_test, sources_hand_out_their_generators_values) {
  MsvcrtGenerator generator;
  seed_msvcrt(generator, 1);
  DrawSource draws = draw_source_of<MsvcrtGenerator, next_msvcrt_value>(generator);
  // Takes the first value, so the roll below uses the second: 18467 % 10 + 1 = 8.
  EXPECT_EQ(draws.next_value(draws.state), 41);
  EXPECT_EQ(roll(draws, 10), 18467 % 10 + 1);
}

}  // namespace
}  // namespace quillmoor::tools
