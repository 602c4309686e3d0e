#include "common/console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "captured_console.hpp"
#include "golden_files.hpp"

// WASI has neither threads nor pipes, so the tests of non-blocking descriptors leave it out.
#if !defined(_WIN32) && !defined(__wasi__)
#define QUILLMOOR_TEST_NON_BLOCKING_PIPES
#endif

#ifdef QUILLMOOR_TEST_NON_BLOCKING_PIPES
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#endif

namespace quillmoor {
namespace {

using testing::CapturedFile;
using testing::golden_path;
using testing::read_file;

TEST(console_test, print_line_ends_with_one_line_break_and_keeps_bytes_unchanged) {
  CapturedFile out;
  print_line(out.file, "Harjel\xE9");
  print_line(out.file, "");
  print_line(out.file, "ends in a blank ");
  EXPECT_EQ(out.contents(), "Harjel\xE9\n\nends in a blank \n");
}

TEST(console_test, prompt_has_no_line_break) {
  CapturedFile out;
  print_prompt(out.file, "type a character: ");
  EXPECT_EQ(out.contents(), "type a character: ");
}

// A file opened for reading refuses writes on every platform, and keeps its bytes.
TEST(console_test, failing_writes_are_ignored) {
  const std::string path = golden_path("sample.txt");
  const std::string before = read_file(path);
  std::FILE* read_only = std::fopen(path.c_str(), "rb");
  ASSERT_NE(read_only, nullptr) << path;
  print_line(read_only, "lost");
  print_prompt(read_only, "lost too");
  static_cast<void>(std::fclose(read_only));
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(read_file(path), before);
}

#ifdef QUILLMOOR_TEST_NON_BLOCKING_PIPES
// A pipe whose ends another program may have left non-blocking; each end is its own stream.
struct NonBlockingPipe {
  int ends[2] = {-1, -1};
  std::FILE* stream = nullptr;

  explicit NonBlockingPipe(int non_blocking_end) {
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(fcntl(ends[non_blocking_end], F_SETFL, O_NONBLOCK), 0);
    stream = fdopen(ends[non_blocking_end], non_blocking_end == 1 ? "w" : "r");
  }
  NonBlockingPipe(const NonBlockingPipe&) = delete;
  NonBlockingPipe& operator=(const NonBlockingPipe&) = delete;
  ~NonBlockingPipe() {
    if (stream != nullptr) {
      static_cast<void>(std::fclose(stream));
    }
  }
};

// What a reader receives of the writes made to the non-blocking end of a pipe, when it starts
// late and then reads to the end, a few hundred bytes at a time.
template <typename Writes>
std::string received_by_a_late_reader(std::chrono::milliseconds delay, Writes writes) {
  NonBlockingPipe output(1);
  std::string received;
  std::thread reader([&output, &received, delay] {
    std::this_thread::sleep_for(delay);
    char block[512];
    for (ssize_t got = 0; (got = read(output.ends[0], block, sizeof block)) > 0;) {
      received.append(block, static_cast<std::size_t>(got));
    }
  });
  writes(output.stream);
  static_cast<void>(std::fclose(output.stream));
  output.stream = nullptr;
  reader.join();
  static_cast<void>(close(output.ends[0]));
  return received;
}

// The pipe holds far less than is written, and its reader starts late.
TEST(console_test, non_blocking_output_waits_for_a_late_reader) {
  std::string sent;
  const std::string received =
      received_by_a_late_reader(std::chrono::milliseconds(100), [&sent](std::FILE* out) {
        for (int line = 0; line < 2000; ++line) {
          const std::string text = "line " + std::to_string(line) + std::string(60, '.');
          print_line(out, text);
          sent += text + "\n";
        }
        print_prompt(out, "end");
        sent += "end";
      });
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
}

// A line longer than the pipe holds is taken in parts: each short write must go on where the last
// one stopped, so that every byte arrives once and in order.
TEST(console_test, short_writes_of_a_long_line_go_on_where_they_stopped) {
  std::string text;
  for (int piece = 0; text.size() < 1'000'000; ++piece) {
    text += std::to_string(piece) + ' ';
  }
  const std::string received = received_by_a_late_reader(
      std::chrono::milliseconds(50), [&text](std::FILE* out) { print_line(out, text); });
  EXPECT_EQ(received.size(), text.size() + 1);
  EXPECT_TRUE(received == text + "\n");
}

TEST(console_test, non_blocking_input_waits_through_blanks_for_a_character) {
  NonBlockingPipe input(0);
  std::atomic<bool> character_typed = false;
  std::thread typist([&input, &character_typed] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(write(input.ends[1], " \n\t", 3), 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    character_typed = true;
    EXPECT_EQ(write(input.ends[1], "q!", 2), 2);
  });
  wait_for_character(input.stream);
  EXPECT_TRUE(character_typed);
  typist.join();
  EXPECT_EQ(std::fgetc(input.stream), '!');
  static_cast<void>(close(input.ends[1]));
}
#endif

}  // namespace
}  // namespace quillmoor
