#pragma once

// The C runtime generators that a run's seed is fed to, as sources that a tool can seed again and
// again on any thread: the Windows C runtime's and musl's, from their published definitions, and,
// where the C library is glibc, glibc's own in its reentrant form.

#include <array>
#include <cstdint>
#include <cstdlib>

#include "common/roll.hpp"

namespace quillmoor::tools {

// A draw source over a generator that a tool seeds itself, drawing with next.
template <typename Generator, int (*next)(Generator&)>
DrawSource draw_source_of(Generator& generator) {
  return DrawSource{[](void* /*state*/) {},
                    [](void* state) { return next(*static_cast<Generator*>(state)); }, &generator};
}

// state = state * 214013 + 2531011 (mod 2^32), value = bits 16..30 of the state; seeded with the
// seed itself.
struct MsvcrtGenerator {
  std::uint32_t state = 0;
};

inline void seed_msvcrt(MsvcrtGenerator& generator, std::uint32_t seed) { generator.state = seed; }

inline int next_msvcrt_value(MsvcrtGenerator& generator) {
  generator.state = generator.state * 214013U + 2531011U;
  return static_cast<int>((generator.state >> 16U) & 0x7FFFU);
}

// state = state * 6364136223846793005 + 1 (mod 2^64), value = bits 33..63 of the state; seeded
// with the seed minus 1, computed in unsigned int, so that seeds 0 and 1 differ.
struct MuslGenerator {
  std::uint64_t state = 0;
};

inline void seed_musl(MuslGenerator& generator, std::uint32_t seed) {
  generator.state = static_cast<std::uint32_t>(seed - 1U);
}

inline int next_musl_value(MuslGenerator& generator) {
  generator.state = generator.state * 6364136223846793005U + 1U;
  return static_cast<int>(generator.state >> 33U);
}

#ifdef __GLIBC__
// srand and rand are srandom and random on one shared 128-byte state; a random_data of its own
// with a state of the same size gives the same values without the lock around the shared one.
struct GlibcGenerator {
  std::array<std::int32_t, 32> state{};
  random_data data{};
};

inline void start_glibc(GlibcGenerator& generator) {
  generator.data = random_data{};
  static_cast<void>(initstate_r(1, reinterpret_cast<char*>(generator.state.data()),
                                generator.state.size() * sizeof(std::int32_t), &generator.data));
}

// Needs start_glibc once first.
inline void seed_glibc(GlibcGenerator& generator, std::uint32_t seed) {
  static_cast<void>(srandom_r(seed, &generator.data));
}

inline int next_glibc_value(GlibcGenerator& generator) {
  std::int32_t value = 0;
  static_cast<void>(random_r(&generator.data, &value));
  return value;
}

#endif

}  // namespace quillmoor::tools
