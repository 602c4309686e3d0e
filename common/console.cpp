#include "common/console.hpp"

#include <array>
#include <cerrno>
#include <cstddef>

#ifndef _WIN32
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace quillmoor {
namespace {

// The same characters that a formatted read skips in the classic locale.
bool is_blank_or_line_break(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

#ifdef _WIN32
// Nothing is reported when a write fails: the run carries on and still ends normally. The stream
// writes every line break as CR LF.
void write_line(std::FILE* out, std::string_view text, bool with_line_break) {
  static_cast<void>(std::fwrite(text.data(), 1, text.size(), out));
  if (with_line_break) {
    static_cast<void>(std::fputc('\n', out));
  }
  static_cast<void>(std::fflush(out));
}

// A Windows console or pipe never reports that it would block.
bool should_retry_read(std::FILE* /*in*/, int /*error*/) { return false; }
#else
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Sleeps in poll until the descriptor is ready; false when it never will be. A descriptor that
// another program left non-blocking is shared with it, so its mode stays as it is.
bool wait_until_ready(int descriptor, short events) {
  pollfd watched{.fd = descriptor, .events = events, .revents = 0};
  for (;;) {
    const int ready = poll(&watched, 1, -1);
    if (ready > 0) {
      return (watched.revents & POLLNVAL) == 0;
    }
    if (ready < 0 && errno != EINTR) {
      return false;
    }
  }
}

// Writes every byte of the pieces in order, in one system call when the descriptor takes them
// all, waiting while it would block and going on where a short write stopped. A real failure (a
// closed reader, a full disk, a file-size limit) ends the write without a report: the run
// carries on and still ends normally.
void write_all(int descriptor, std::array<iovec, 2> pieces) {
  std::size_t first = 0;
  while (first < pieces.size()) {
    if (pieces[first].iov_len == 0) {
      ++first;
      continue;
    }
    const ssize_t written =
        writev(descriptor, &pieces[first], static_cast<int>(pieces.size() - first));
    if (written < 0) {
      if (errno == EINTR || (would_block(errno) && wait_until_ready(descriptor, POLLOUT))) {
        continue;
      }
      return;
    }
    for (auto left = static_cast<std::size_t>(written); left > 0 && first < pieces.size();) {
      const std::size_t taken = left < pieces[first].iov_len ? left : pieces[first].iov_len;
      pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + taken;
      pieces[first].iov_len -= taken;
      left -= taken;
      if (pieces[first].iov_len == 0) {
        ++first;
      }
    }
  }
}

// The stream's buffer would drop what a non-blocking descriptor refused, so each line goes to the
// descriptor itself. Whatever the stream still held is written first, to keep the order.
void write_line(std::FILE* out, std::string_view text, bool with_line_break) {
  static_cast<void>(std::fflush(out));
  const int descriptor = fileno(out);
  if (descriptor < 0) {
    return;
  }
  static char line_break = '\n';
  write_all(descriptor, {iovec{.iov_base = const_cast<char*>(text.data()), .iov_len = text.size()},
                         iovec{.iov_base = &line_break, .iov_len = with_line_break ? 1U : 0U}});
}

// A read that would block, or that a signal cut short, is tried again once input is there.
bool should_retry_read(std::FILE* in, int error) {
  if (error == EINTR) {
    return true;
  }
  return would_block(error) && wait_until_ready(fileno(in), POLLIN);
}
#endif

// Reads one character; EOF only at the end of input or on a read that cannot go on.
int read_character(std::FILE* in) {
  for (;;) {
    errno = 0;
    const int c = std::fgetc(in);
    if (c != EOF || std::ferror(in) == 0) {
      return c;
    }
    const int error = errno;
    if (!should_retry_read(in, error)) {
      return EOF;
    }
    std::clearerr(in);
  }
}

}  // namespace

void print_line(std::FILE* out, std::string_view text) { write_line(out, text, true); }

void print_prompt(std::FILE* out, std::string_view text) { write_line(out, text, false); }

void wait_for_character(std::FILE* in) {
  int c = read_character(in);
  while (c != EOF && is_blank_or_line_break(c)) {
    c = read_character(in);
  }
}

}  // namespace quillmoor
