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
using testing::values_for_rolls;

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

TEST(run_generator_test, prints_banner_name_and_closing_lines_exactly) {
  std::vector<int> values{0};
  const std::vector<int> name = values_for_rolls({2, 2, 2});
  values.insert(values.end(), name.begin(), name.end());
  const RunResult run = run_with(values);
  EXPECT_EQ(run.output, std::string(BANNER) + "Jack the Gambler\n" + std::string(CLOSING));
}

TEST(run_generator_test, seeds_once_before_the_first_draw) {
  const RunResult run = run_with({1, 5, 1, 8});
  EXPECT_EQ(run.script.seed_calls, 1);
  EXPECT_EQ(run.script.draws_before_seed, 0);
  EXPECT_EQ(run.script.overrun, 0);
}

TEST(run_generator_test, first_value_decides_the_sex_of_the_name) {
  EXPECT_NE(run_with({0, 0, 1, 0}).output.find("\nJack the Bloodthirtsy\n"), std::string::npos);
  EXPECT_NE(run_with({1, 0, 1, 0}).output.find("\nKaren the Bloodthirtsy\n"), std::string::npos);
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
