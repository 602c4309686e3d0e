// Prints the profile that a given seed yields, for the end-to-end tests that hold or read the
// clock of the real program. Usage: replay_profile glibc|msvcrt SEED
//   glibc   this machine's C library generator, std::srand and std::rand;
//   msvcrt  the Windows C runtime's generator, whose published recurrence is reproduced here.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/run_generator.hpp"

namespace {

struct MsvcrtGenerator {
  std::uint32_t state;
};

int next_msvcrt_value(void* generator) {
  auto& g = *static_cast<MsvcrtGenerator*>(generator);
  g.state = g.state * 214013U + 2531011U;
  return static_cast<int>((g.state >> 16U) & 0x7FFFU);
}

int next_glibc_value(void* /*state*/) { return std::rand(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: replay_profile glibc|msvcrt SEED\n", stderr);
    return 2;
  }
  const std::string_view generator = argv[1];
  const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  MsvcrtGenerator msvcrt{seed};
  quillmoor::DrawSource draws{};
  if (generator == "msvcrt") {
    draws = quillmoor::DrawSource{[](void*) {}, next_msvcrt_value, &msvcrt};
  } else if (generator == "glibc") {
    std::srand(seed);
    draws = quillmoor::DrawSource{[](void*) {}, next_glibc_value, nullptr};
  } else {
    std::fputs("unknown generator\n", stderr);
    return 2;
  }
  quillmoor::run_generator(quillmoor::Console{stdout, stdin}, draws);
  return 0;
}
