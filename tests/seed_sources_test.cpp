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

TEST(seed_sources_test, sources_hand_out_their_generators_values) {
  MsvcrtGenerator generator;
  seed_msvcrt(generator, 1);
  DrawSource draws = msvcrt_source(generator);
  EXPECT_EQ(draws.next_value(draws.state), 41);
  EXPECT_EQ(roll(draws, 10), 18467 % 10 + 1);
}

}  // namespace
}  // namespace quillmoor::tools
