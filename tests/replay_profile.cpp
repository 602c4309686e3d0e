// Prints the profile that the program gives at a Unix second, the lines between the banner and the
// closing lines, for the end-to-end tests that hold or read the clock of the real program; with
// --framed, the whole output of the program's run, as the program prints it, ended by a character
// or the end of standard input. The program seeds its generator with the second's low 32 bits, so
// the tool does too, and a seed is its own second.
// Usage: replay_profile libc|msvcrt|musl SECOND [--framed]
//   libc    the generator of the C library that this tool is linked with, std::srand and
//           std::rand;
//   msvcrt  the Windows C runtime's generator, and
//   musl    musl's, each from its published recurrence, on any C library.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/run_generator.hpp"
#include "generation/character.hpp"
#include "report/attribute_descriptions.hpp"
#include "tools/seed_sources.hpp"

namespace {

// The C library's own generator, whose one state std::srand seeds.
struct LibcGenerator {};

int next_libc_value(LibcGenerator& /*generator*/) { return std::rand(); }

// The seed of a second in decimal, its low 32 bits, or false where the text is no second.
bool seed_of_second(const char* text, std::uint32_t& seed) {
  if (*text < '0' || *text > '9') {
    return false;
  }
  errno = 0;
  char* end = nullptr;
  const unsigned long long second = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0') {
    return false;
  }
  seed = static_cast<std::uint32_t>(second);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool framed = argc == 4 && std::string_view(argv[3]) == "--framed";
  if (argc != 3 && !framed) {
    std::fputs("usage: replay_profile libc|msvcrt|musl SECOND [--framed]\n", stderr);
    return 2;
  }
  const std::string_view generator = argv[1];
  std::uint32_t seed = 0;
  if (!seed_of_second(argv[2], seed)) {
    std::fputs("replay_profile: the second is not an unsigned 64-bit decimal number\n", stderr);
    return 2;
  }
  quillmoor::tools::MsvcrtGenerator msvcrt;
  quillmoor::tools::MuslGenerator musl;
  LibcGenerator libc;
  quillmoor::DrawSource draws{};
  using quillmoor::tools::draw_source_of;
  if (generator == "msvcrt") {
    quillmoor::tools::seed_msvcrt(msvcrt, seed);
    draws = draw_source_of<quillmoor::tools::MsvcrtGenerator, quillmoor::tools::next_msvcrt_value>(
        msvcrt);
  } else if (generator == "musl") {
    quillmoor::tools::seed_musl(musl, seed);
    draws =
        draw_source_of<quillmoor::tools::MuslGenerator, quillmoor::tools::next_musl_value>(musl);
  } else if (generator == "libc") {
    std::srand(seed);
    draws = draw_source_of<LibcGenerator, next_libc_value>(libc);
  } else {
    std::fputs("unknown generator\n", stderr);
    return 2;
  }
  if (framed) {
    // The closing read takes its character from standard input, as the program's does.
    quillmoor::run_generator(quillmoor::Console{.out = stdout, .in = stdin}, draws);
    return 0;
  }
  quillmoor::Character character;
  quillmoor::draw_character(draws, character);
  quillmoor::print_report(stdout, quillmoor::view_of(character.background), character.sex,
                          character.attributes);
  return 0;
}
