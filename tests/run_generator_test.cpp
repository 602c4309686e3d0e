#include "app/run_generator.hpp"

#include <gtest/gtest.h>

#include <string>

#include "captured_console.hpp"
#include "scripted_draws.hpp"

namespace quillmoor {
namespace {

using testing::CapturedFile;
using testing::scripted_source;
using testing::ScriptedDraws;

constexpr std::string_view BANNER =
    "Quillmoor --- Final Build ---\n"
    "--- Crafted for storytellers and game masters ---\n"
    "\n"
    "This program creates random character names and backgrounds.\n"
    "Please wait while the name and background of a character is generated...\n"
    "\n";

constexpr std::string_view CLOSING =
    "\n"
    "Character generated.\n"
    "When finished, type a character and press enter to exit.";

struct RunResult {
  std::string output;
  ScriptedDraws script;
  long input_left = 0;
};

RunResult run_with(std::vector<int> values, std::string_view input = "x\n") {
  RunResult run;
  run.script.values = std::move(values);
  CapturedFile out;
  CapturedFile in{input};
  DrawSource draws = scripted_source(run.script);
  run_generator(Console{out.file, in.file}, draws);
  run.output = out.contents();
  run.input_left = static_cast<long>(input.size()) - in.position();
  return run;
}

// A male Jack the Gambler: the sex, the name, the eight background values, then the topics.
const std::vector<int> JACK_THE_GAMBLER = {0, 1, 1, 1, 2, 3, 4, 0, 3, 1, 1, 2, 6, 0, 6, 7, 3, 1};

constexpr std::string_view JACK_THE_GAMBLER_PROFILE =
    "Jack the Gambler is a master of magic. \n"
    "His hometown is Juku. \n"
    "He is married to Lady Scarlett. \n"
    "His favourite song is Curses by Bleakmast. \n"
    "He really enjoys singing. \n";

TEST(run_generator_test, prints_banner_profile_and_closing_lines_exactly) {
  const RunResult run = run_with(JACK_THE_GAMBLER);
  EXPECT_EQ(run.output,
            std::string(BANNER) + std::string(JACK_THE_GAMBLER_PROFILE) + std::string(CLOSING));
  EXPECT_EQ(run.script.used, JACK_THE_GAMBLER.size());
}

TEST(run_generator_test, seeds_once_before_the_first_draw) {
  const RunResult run = run_with(JACK_THE_GAMBLER);
  EXPECT_EQ(run.script.seed_calls, 1);
  EXPECT_EQ(run.script.draws_before_seed, 0);
}

TEST(run_generator_test, odd_first_value_makes_the_character_female_throughout) {
  std::vector<int> values = JACK_THE_GAMBLER;
  values.front() = 2147483647;
  EXPECT_EQ(run_with(values).output, std::string(BANNER) +
                                         "Karen the Gambler is a master of magic. \n"
                                         "Her hometown is Juku. \n"
                                         "She is married to Lord Emeratt. \n"
                                         "Her favourite song is Curses by Bleakmast. \n"
                                         "She really enjoys singing. \n" +
                                         std::string(CLOSING));
}

TEST(run_generator_test, closing_read_skips_blanks_and_stops_after_one_character) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view input;
    long left;
  };
  const Case cases[] = {
      {"x\n"sv, 1}, {" \t\n\r\n\v\fy rest"sv, 5}, {""sv, 0}, {"\n\n   \n"sv, 0}, {"\xE9"sv, 0},
      {"\0z"sv, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.input)));
    const RunResult run = run_with({0, 0, 0, 0}, c.input);
    EXPECT_EQ(run.input_left, c.left);
    EXPECT_TRUE(run.output.ends_with(CLOSING));
  }
}

}  // namespace
}  // namespace quillmoor
