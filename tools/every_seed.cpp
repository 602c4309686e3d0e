// Runs the program's own generation for every seed that srand can be given, on the glibc
// generator (where the C library is glibc), the Windows C runtime's and musl's, and checks what
// every profile must satisfy. Prints what it found per generator and exits non-zero when a seed
// broke a rule. Usage: every_seed [FIRST LAST]   (seeds, inclusive; the default is 0 to 4294967295)

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "generation/attributes.hpp"
#include "generation/character.hpp"
#include "report/attribute_descriptions.hpp"
#include "tools/seed_sources.hpp"

namespace quillmoor::tools {
namespace {

// The draws of a profile before the topic loop: the sex, three for the name, five scores and
// eight background values.
constexpr int DRAWS_BEFORE_TOPICS = 1 + 3 + static_cast<int>(ATTRIBUTE_COUNT) + TOPIC_COUNT;
// Counts 0..127 have a slot of their own in the histogram; larger ones share a single overflow
// counter.
constexpr std::size_t HISTOGRAM_SIZE = 128;
// Applies to each worker's findings and again when they are merged, so a generator reports at most
// 20 messages while its broken count stays complete.
constexpr std::size_t FAILURES_KEPT = 20;
// 65536 seeds, so the full range of 2^32 seeds is 65536 chunks. A worker publishes its progress
// once per chunk.
constexpr std::uint64_t CHUNK = 1U << 16U;

// Puts a draw counter beside a generator. Seeding goes straight to the inner generator and leaves
// drawn alone, so check_seed resets it for each seed.
template <typename Generator>
struct Counted {
  Generator generator;
  int drawn = 0;
};

template <typename Generator, int (*next)(Generator&)>
int next_counted_value(Counted<Generator>& counted) {
  ++counted.drawn;
  return next(counted.generator);
}

// Results for one generator. Each worker fills its own set without locking, and run merges the
// sets after the threads have ended.
struct Findings {
  std::uint64_t checked = 0;
  std::uint64_t broken = 0;
  int longest = 0;
  std::uint64_t seeds_at_longest = 0;
  std::uint64_t first_at_longest = 0;
  std::array<std::uint64_t, HISTOGRAM_SIZE> seeds_by_draws{};
  std::uint64_t seeds_beyond_histogram = 0;
  std::vector<std::string> failures;
};

void record(Findings& findings, std::uint64_t seed, int topic_draws) {
  ++findings.checked;
  // A new maximum clears the tally, and the equality test below then counts this seed as its
  // first. Draws of 9, 12, 12 for seeds 5, 6, 7 leave longest 12, two seeds at it and first seed
  // 6.
  if (topic_draws > findings.longest) {
    findings.longest = topic_draws;
    findings.seeds_at_longest = 0;
    findings.first_at_longest = seed;
  }
  if (topic_draws == findings.longest) {
    ++findings.seeds_at_longest;
    findings.first_at_longest = std::min(findings.first_at_longest, seed);
  }
  if (static_cast<std::size_t>(topic_draws) < HISTOGRAM_SIZE) {
    ++findings.seeds_by_draws[static_cast<std::size_t>(topic_draws)];
  } else {
    ++findings.seeds_beyond_histogram;
  }
}

// Adds one worker's results to the running total. Sums, maximum and earliest seed come out the
// same in whatever order the workers are merged; the kept messages depend on that order.
void merge(Findings& into, const Findings& from) {
  into.checked += from.checked;
  into.broken += from.broken;
  // A longer run replaces the tally, an equal one adds to it. The check on seeds_at_longest keeps
  // a worker that got no chunk, whose first_at_longest is just the initial 0, from passing as a
  // tie.
  if (from.longest > into.longest) {
    into.longest = from.longest;
    into.seeds_at_longest = from.seeds_at_longest;
    into.first_at_longest = from.first_at_longest;
  } else if (from.longest == into.longest && from.seeds_at_longest > 0) {
    into.seeds_at_longest += from.seeds_at_longest;
    into.first_at_longest = std::min(into.first_at_longest, from.first_at_longest);
  }
  for (std::size_t i = 0; i < HISTOGRAM_SIZE; ++i) {
    into.seeds_by_draws[i] += from.seeds_by_draws[i];
  }
  into.seeds_beyond_histogram += from.seeds_beyond_histogram;
  for (const std::string& failure : from.failures) {
    if (into.failures.size() < FAILURES_KEPT) {
      into.failures.push_back(failure);
    }
  }
}

// The table must not be empty, as std::ranges::min needs at least one element.
std::size_t shortest_length(std::span<const std::string_view> table) {
  return std::ranges::min(table, {}, &std::string_view::size).size();
}

// The shortest first name of either sex, joined to the shortest title by the shorter join.
const std::size_t SHORTEST_FULL_NAME_LENGTH =
    std::min(shortest_length(MALE_FIRST_NAMES), shortest_length(FEMALE_FIRST_NAMES)) +
    std::min(FIRST_THE_TITLE_JOIN.size(), TITLE_FIRST_JOIN.size()) + shortest_length(TITLES);

bool is_row_of(std::string_view value, Topic topic, Sex sex) {
  const std::span<const std::string_view> table = values_of(topic, sex);
  return std::ranges::find(table, value) != table.end();
}

// Walks the paragraph sentence by sentence: each must open with a known lead-in of a topic not
// used before, carry a value of that topic's table and end in ". ". Returns what broke, or
// nullptr.
const char* check_background(const Character& character) {
  const std::string_view name = view_of(character.full_name);
  const std::string_view text = view_of(character.background);
  if (!text.starts_with(name)) {
    return "the paragraph does not begin with the full name";
  }
  std::array<bool, TOPIC_COUNT> used{};
  // Offset in text where the next sentence starts; the full name comes before the first one.
  std::size_t at = name.size();
  for (int sentence = 0; sentence < SENTENCE_COUNT; ++sentence) {
    const std::string_view rest = text.substr(at);
    // 0 stands for no match, which works because topics are numbered from 1. It also ends the
    // candidate loop at the first lead-in that fits.
    int topic = 0;
    std::size_t lead_in_size = 0;
    for (int candidate = 1; candidate <= TOPIC_COUNT && topic == 0; ++candidate) {
      const std::string_view form = lead_in_for(Topic{candidate}, sentence, character.sex);
      if (rest.starts_with(form)) {
        topic = candidate;
        lead_in_size = form.size();
      }
    }
    if (topic == 0) {
      return "a sentence opens with no lead-in of its place and sex";
    }
    if (used[row_index(topic)]) {
      return "two sentences share a topic";
    }
    used[row_index(topic)] = true;
    // The search starts behind the lead-in, so an end mark inside the lead-in is not taken for the
    // end of the value. A value that itself held the mark would be cut there and then looked up in
    // its shortened form.
    const std::size_t value_end = rest.find(SENTENCE_END, lead_in_size);
    if (value_end == std::string_view::npos) {
      return "a sentence does not end in \". \"";
    }
    if (!is_row_of(rest.substr(lead_in_size, value_end - lead_in_size), Topic{topic},
                   character.sex)) {
      return "a sentence carries a value that is not in its topic's table";
    }
    // value_end counts from the start of rest, not of text, so it already includes the lead-in.
    // With a 12-character lead-in, an 8-character value and the 2-character end mark, at moves on
    // by 22.
    at += value_end + SENTENCE_END.size();
  }
  if (at != text.size()) {
    return "the paragraph goes on after five sentences";
  }
  return nullptr;
}

// Returns the first broken rule as a string literal, which the caller need not free, or nullptr.
// Scores and lengths are tested before the paragraph is walked.
const char* check_character(const Character& character) {
  int total = 0;
  for (std::size_t index = 0; index < ATTRIBUTE_COUNT; ++index) {
    const Attribute which = attribute_at(index);
    const int score = score_of(character.attributes, which);
    if (score < SCORE_MIN || score > SCORE_MAX) {
      return "a score outside SCORE_MIN..SCORE_MAX";
    }
    if (describe_attribute(which, score, character.sex).empty()) {
      return "a score without a description line";
    }
    total += score;
  }
  if (total < TOTAL_MIN || total > TOTAL_MAX) {
    return "a total outside TOTAL_MIN..TOTAL_MAX";
  }
  const std::size_t name_length = character.full_name.length;
  if (name_length < SHORTEST_FULL_NAME_LENGTH || name_length > MAX_FULL_NAME_LENGTH) {
    return "a full name of a length no name can have";
  }
  if (character.background.length > MAX_BACKGROUND_LENGTH) {
    return "a paragraph longer than MAX_BACKGROUND_LENGTH";
  }
  return check_background(character);
}

// The caller must have seeded counted.generator just before. The character is a buffer reused from
// seed to seed, so a result must be judged before the next call.
template <typename Generator, int (*next)(Generator&)>
void check_seed(Counted<Generator>& counted, std::uint64_t seed, Character& character,
                Findings& findings, const char* generator_name) {
  counted.drawn = 0;
  DrawSource draws =
      draw_source_of<Counted<Generator>, next_counted_value<Generator, next>>(counted);
  draw_character(draws, character);
  // Leaves the draws spent on choosing topics. With 17 fixed draws, a profile that took 40 in
  // total counts as 23.
  const int topic_draws = counted.drawn - DRAWS_BEFORE_TOPICS;
  // Recorded before the check, so a seed that breaks a rule still appears in the draw statistics.
  record(findings, seed, topic_draws);
  const char* problem = check_character(character);
  if (problem != nullptr) {
    ++findings.broken;
    if (findings.failures.size() < FAILURES_KEPT) {
      findings.failures.push_back(std::string(generator_name) + " seed " + std::to_string(seed) +
                                  ": " + problem);
    }
  }
}

// The alignment gives each counter its own 64-byte block, so workers storing their progress do not
// contend for a cache line of that size.
struct alignas(64) Progress {
  std::atomic<std::uint64_t> done{0};
};

// Both ends are inclusive. The fields are 64 bits wide because the size of the full range,
// 4294967296, does not fit in 32.
struct Range {
  std::uint64_t first;
  std::uint64_t last;
  std::uint64_t size() const { return last - first + 1; }
};

struct WorkerFindings {
#ifdef __GLIBC__
  Findings glibc;
#endif
  Findings msvcrt;
  Findings musl;
};

// Worker `index` of `workers` takes every workers-th chunk of the range, so that all of them
// move through the seeds side by side and finish together.
void check_chunks(Range range, unsigned index, unsigned workers, Progress& progress,
                  WorkerFindings& findings) {
#ifdef __GLIBC__
  Counted<GlibcGenerator> glibc;
  // Must run before the first seed_glibc. The library keeps pointers into the state array, so the
  // generator has to stay where it is from here on.
  start_glibc(glibc.generator);
#endif
  Counted<MsvcrtGenerator> msvcrt;
  Counted<MuslGenerator> musl;
  Character character;
  std::uint64_t done = 0;
  // With 4 workers from seed 0, worker 1 starts at 65536 and goes on at 327680. A worker whose
  // first chunk lies beyond the range does nothing.
  for (std::uint64_t chunk_first = range.first + index * CHUNK; chunk_first <= range.last;
       chunk_first += static_cast<std::uint64_t>(workers) * CHUNK) {
    // Cuts the final chunk at the end of the range: for seeds 0 to 99999 the second chunk is
    // 65536..99999.
    const std::uint64_t chunk_last = std::min(range.last, chunk_first + CHUNK - 1);
    // The counter is 64 bits wide so that it can pass 4294967295 and end the loop; a 32-bit one
    // would wrap to 0 and go on forever.
    for (std::uint64_t seed = chunk_first; seed <= chunk_last; ++seed) {
      const auto seed32 = static_cast<std::uint32_t>(seed);
#ifdef __GLIBC__
      seed_glibc(glibc.generator, seed32);
      check_seed<GlibcGenerator, next_glibc_value>(glibc, seed, character, findings.glibc, "glibc");
#endif
      seed_msvcrt(msvcrt.generator, seed32);
      check_seed<MsvcrtGenerator, next_msvcrt_value>(msvcrt, seed, character, findings.msvcrt,
                                                     "msvcrt");
      seed_musl(musl.generator, seed32);
      check_seed<MuslGenerator, next_musl_value>(musl, seed, character, findings.musl, "musl");
    }
    done += chunk_last - chunk_first + 1;
    // A plain store is enough because this worker is the counter's sole writer. Relaxed order will
    // do since the reader takes nothing but the number from it; the findings are read after the
    // join.
    progress.done.store(done, std::memory_order_relaxed);
  }
}

// Drops fractions of a second: 3725.9 becomes 1:02:05.
std::string duration_text(double seconds) {
  const auto whole = static_cast<long>(seconds);
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                whole % 60);
  return text.data();
}

// Writes to stderr, which keeps the report on stdout free of progress lines. For 1e9 of 4e9 seeds
// after 50 s it shows 25%, 20.00 M/s and 0:02:30 left.
void show_progress(std::uint64_t done, std::uint64_t total, double elapsed, bool terminal) {
  constexpr int BAR_WIDTH = 30;
  const double fraction = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
  const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
  std::string bar(BAR_WIDTH, ' ');
  // done must not exceed total, or the fill would run past the bar. A quarter gives 7 marks, as
  // 7.5 is truncated.
  std::fill_n(bar.begin(), static_cast<int>(fraction * BAR_WIDTH), '#');
  std::fprintf(stderr, "%s[%s] %5.1f%%  %" PRIu64 " of %" PRIu64 " seeds  %.2f M/s  %s left",
               terminal ? "\r" : "", bar.c_str(), fraction * 100, done, total, rate / 1e6,
               duration_text(left).c_str());
  // On a terminal the line is redrawn in place, and the escape sequence erases what a longer
  // previous line left at its end.
  std::fputs(terminal ? "\x1b[K" : "\n", stderr);
  std::fflush(stderr);
}

// Reads a seed as seconds since the Unix epoch, so seed 0 is 1970-01-01 00:00:00 UTC.
std::string calendar_second(std::uint64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  std::array<char, 40> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text.data();
}

void report(const char* title, const Findings& findings) {
  std::printf("%s\n", title);
  std::printf("  seeds checked                %" PRIu64 "\n", findings.checked);
  std::printf("  seeds that broke a rule      %" PRIu64 "\n", findings.broken);
  std::printf("  longest run of topic draws   %d, needed by %" PRIu64 " seed%s\n", findings.longest,
              findings.seeds_at_longest, findings.seeds_at_longest == 1 ? "" : "s");
  std::printf("  first seed that needs it     %" PRIu64 " (%s, and every 2^32 s after)\n",
              findings.first_at_longest, calendar_second(findings.first_at_longest).c_str());
  std::printf("  topic draws  seeds\n");
  for (std::size_t draws = 0; draws < HISTOGRAM_SIZE; ++draws) {
    if (findings.seeds_by_draws[draws] != 0) {
      std::printf("  %11zu  %" PRIu64 "\n", draws, findings.seeds_by_draws[draws]);
    }
  }
  if (findings.seeds_beyond_histogram != 0) {
    std::printf("  %11s  %" PRIu64 "\n", "more", findings.seeds_beyond_histogram);
  }
  for (const std::string& failure : findings.failures) {
    std::printf("  BROKEN %s\n", failure.c_str());
  }
}

// Accepts a whole decimal number up to 4294967295 and leaves seed untouched on failure. The minus
// sign needs its own test because strtoull accepts it and negates in unsigned arithmetic; a number
// too large for strtoull comes back as its maximum and fails the range test.
bool parse_seed(const char* text, std::uint64_t& seed) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || text[0] == '-' || value > UINT32_MAX) {
    return false;
  }
  seed = value;
  return true;
}

// Returns 0 when no seed broke a rule, 1 when one did and 2 for wrong arguments.
int run(int argc, char** argv) {
  Range range{0, UINT32_MAX};
  if (argc == 3) {
    if (!parse_seed(argv[1], range.first) || !parse_seed(argv[2], range.last) ||
        range.first > range.last) {
      std::fputs("every_seed: FIRST and LAST are seeds 0..4294967295, FIRST <= LAST\n", stderr);
      return 2;
    }
  } else if (argc != 1) {
    std::fputs("usage: every_seed [FIRST LAST]\n", stderr);
    return 2;
  }

  // hardware_concurrency may return 0 when the count is unknown; one worker is used then.
  const unsigned workers = std::max(1U, std::thread::hardware_concurrency());
  // Both vectors get their final size here, because the threads hold references to the elements
  // and a reallocation would leave those dangling.
  std::vector<Progress> progress(workers);
  std::vector<WorkerFindings> findings(workers);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    threads.emplace_back(check_chunks, range, i, workers, std::ref(progress[i]),
                         std::ref(findings[i]));
  }

  const bool terminal = isatty(STDERR_FILENO) == 1;
  const auto interval = terminal ? std::chrono::milliseconds(250) : std::chrono::seconds(10);
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  auto last_shown = start;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::uint64_t done = 0;
    for (const Progress& p : progress) {
      done += p.done.load(std::memory_order_relaxed);
    }
    // The chunks cover the range without overlap, so the sum reaches its size exactly when the
    // last chunk has been published.
    if (done == range.size()) {
      break;
    }
    if (std::chrono::steady_clock::now() - last_shown >= interval) {
      show_progress(done, range.size(), elapsed(), terminal);
      last_shown = std::chrono::steady_clock::now();
    }
  }
  // Joining makes the workers' findings visible to this thread; the relaxed counters alone would
  // not.
  for (std::thread& thread : threads) {
    thread.join();
  }
  const double seconds = elapsed();
  // The loop ends before drawing the completed state, so it is shown here.
  show_progress(range.size(), range.size(), seconds, terminal);
  if (terminal) {
    std::fputc('\n', stderr);
  }

  WorkerFindings all;
  for (const WorkerFindings& f : findings) {
#ifdef __GLIBC__
    merge(all.glibc, f.glibc);
#endif
    merge(all.msvcrt, f.msvcrt);
    merge(all.musl, f.musl);
  }
  // The polling loop sleeps 50 ms before its first check, so seconds is above zero even for a
  // single seed.
  const double per_second = static_cast<double>(range.size()) / seconds;
  std::printf("Seeds %" PRIu64 " to %" PRIu64
              " on every generator: %u threads, %.1f s, %.0f "
              "seeds per second, %.0f per thread\n\n",
              range.first, range.last, workers, seconds, per_second, per_second / workers);
  std::uint64_t broken = 0;
#ifdef __GLIBC__
  report("glibc (initstate_r, srandom_r, random_r on a 128-byte state, as srand and rand)",
         all.glibc);
  std::printf("\n");
  broken += all.glibc.broken;
#endif
  report("Windows C runtime (state * 214013 + 2531011, value = bits 16..30)", all.msvcrt);
  std::printf("\n");
  report(
      "musl (state * 6364136223846793005 + 1 mod 2^64, value = bits 33..63, seeded with seed - 1)",
      all.musl);
  // A seed that fails on two generators counts twice, which does no harm since the sum is just
  // compared with 0.
  broken += all.msvcrt.broken + all.musl.broken;
  return broken == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quillmoor::tools

int main(int argc, char** argv) { return quillmoor::tools::run(argc, argv); }
