#include "app/run_generator.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "captured_console.hpp"
#include "generation/background.hpp"
#include "golden_files.hpp"
#include "report/attribute_descriptions.hpp"
#include "scripted_draws.hpp"

namespace quillmoor {
namespace {

using testing::CapturedFile;
using testing::golden_output;
using testing::golden_values;
using testing::scripted_source;
using testing::ScriptedDraws;

// The whole output's frame, from the lines that the run prints around the profile.
std::string banner() {
  std::string text;
  for (const std::string_view line : BANNER_LINES) {
    text.append(line).append("\n");
  }
  return text;
}

std::string closing() { return std::string(CLOSING_LINE).append("\n").append(PROMPT); }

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

// The README's sample run, a male character named first: the sex, the name, the scores 7, 3, 5,
// 9, 1, the eight background values, then the topics.
const std::vector<int> SAMPLE = golden_values("sample");

TEST(run_generator_test, prints_each_golden_profile_exactly) {
  for (const char* name : {"sample", "e_acute", "sample_female"}) {
    SCOPED_TRACE(name);
    const std::vector<int> values = golden_values(name);
    ASSERT_FALSE(values.empty());
    const RunResult run = run_with(values);
    EXPECT_EQ(run.output, golden_output(name));
    EXPECT_EQ(run.script.used, values.size()) << "the golden values are exactly the draws";
  }
}

TEST(run_generator_test, seeds_once_before_the_first_draw) {
  const RunResult run = run_with(SAMPLE);
  EXPECT_EQ(run.script.seed_calls, 1);
  EXPECT_EQ(run.script.draws_before_seed, 0);
}

// The female sample is the sample with an odd first value; no male text may be left in it.
TEST(run_generator_test, odd_first_value_makes_the_character_female_throughout) {
  std::vector<int> values = SAMPLE;
  values.front() = 2147483647;
  ASSERT_EQ(golden_values("sample_female"), values);
  const std::string output = run_with(values).output;
  for (const LeadIn& lead_in : LEAD_INS) {
    SCOPED_TRACE(lead_in.later_male);
    EXPECT_EQ(output.find(lead_in.later_male), std::string::npos);
  }
  for (const std::span<const Description> bands : DESCRIPTIONS) {
    for (const Description& line : bands) {
      EXPECT_EQ(output.find(line.male), std::string::npos) << line.male;
    }
  }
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
    EXPECT_TRUE(run.output.ends_with(closing()));
  }
}

// The band that a description line was taken from, or 0 when it is in none of them.
int band_of_line(Attribute which, Sex sex, std::string_view line) {
  for (int score = SCORE_MIN; score <= SCORE_MAX; ++score) {
    if (describe_attribute(which, score, sex) == line) {
      return band_of(score);
    }
  }
  return 0;
}

TEST(run_generator_test, every_sequence_prints_one_framed_profile) {
  const std::string opening = banner();
  const std::string ending = closing();
  std::mt19937 generator(1221);
  for (int trial = 0; trial < 3000; ++trial) {
    const std::vector<int> values = testing::random_values(generator, 300);
    const Sex sex = values.front() % 2 == 0 ? Sex::male : Sex::female;
    const RunResult run = run_with(values);
    SCOPED_TRACE(run.output);
    ASSERT_TRUE(run.output.starts_with(opening));
    ASSERT_TRUE(run.output.ends_with(ending));
    EXPECT_EQ(run.script.overrun, 0);

    const std::string_view profile =
        std::string_view(run.output)
            .substr(opening.size(), run.output.size() - opening.size() - ending.size());
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < profile.size();) {
      const std::size_t end = profile.find('\n', start);
      ASSERT_NE(end, std::string_view::npos) << "every profile line ends in a line break";
      lines.push_back(profile.substr(start, end - start));
      start = end + 1;
    }
    // Only an opening form that ends in a line break leaves the first line without a sentence end.
    const bool opening_breaks = !lines.front().ends_with(". ");
    ASSERT_EQ(lines.size(), (opening_breaks ? 6U : 5U) + ATTRIBUTE_COUNT);

    const std::size_t first_description = lines.size() - ATTRIBUTE_COUNT;
    for (std::size_t i = 0; i < first_description; ++i) {
      EXPECT_TRUE(lines[i].ends_with(". ") || (i == 0 && opening_breaks)) << lines[i];
    }
    int top_bands = 0;
    int bottom_bands = 0;
    for (std::size_t i = 0; i < ATTRIBUTE_COUNT; ++i) {
      const int band = band_of_line(attribute_at(i), sex, lines[first_description + i]);
      ASSERT_NE(band, 0) << lines[first_description + i];
      top_bands += band == 5 ? 1 : 0;
      bottom_bands += band == 1 ? 1 : 0;
    }
    // A total held in 15..35 allows at most three scores of 9 or more and four of 2 or less.
    EXPECT_LE(top_bands, 3);
    EXPECT_LE(bottom_bands, 4);
  }
}

}  // namespace
}  // namespace quillmoor
