#include "host/posix/keys_put_back.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "host/posix/interrupted_calls.h"

namespace korvidal::host::posix {
namespace {

// Rounds that look at the queue after each byte; the last one types what
// is left without looking, so that a flood that never stops still ends.
constexpr int kRoundsLooking = 32;

// The bytes going back, in order, and the queue as read back. One hand-back
// runs at a time: the signal handlers never run two at once, and the
// program's own code holds them off meanwhile.
std::array<std::uint8_t, kInputQueueRoom> line;
std::array<std::uint8_t, kInputQueueRoom> read_back;

// Reads up to what `queue` holds now, or up to what `into` has room for.
std::size_t read_queued(InputQueue& queue, std::span<std::uint8_t> into) {
  std::optional<std::size_t> queued = queue.queued();
  if (!queued || *queued == 0 || into.empty()) return 0;
  return queue.read(into.first(std::min(*queued, into.size())));
}

// What came in since the queue was last read goes behind the line's first
// `length` bytes; the line's new length. What the line has no room for
// could not follow the keys into the queue either: it is read and lost.
std::size_t take_in(InputQueue& queue, std::size_t length) {
  length += read_queued(queue, std::span(line).subspan(length));
  if (length == line.size()) read_queued(queue, read_back);
  return length;
}

// The queue holds the line's first `typed` bytes with bytes that came in
// among them: all of it is read back, the bytes typed back are told from
// the rest in order, each as early as its value allows, and the rest goes
// behind the line's first `length` bytes. The line's new length.
std::size_t sort_out(InputQueue& queue, std::size_t typed, std::size_t length) {
  std::size_t got = read_queued(queue, read_back);
  std::size_t ours = 0;
  for (std::size_t i = 0; i < got; ++i) {
    if (ours < typed && read_back[i] == line[ours]) {
      ++ours;
    } else if (length < line.size()) {
      line[length++] = read_back[i];
    }
  }
  return length;
}

class TerminalInputQueue final : public InputQueue {
 public:
  explicit TerminalInputQueue(int fd) : fd_(fd) {}

  std::optional<std::size_t> queued() override {
    int count = 0;
    if (::ioctl(fd_, FIONREAD, &count) != 0 || count < 0) return std::nullopt;
    return static_cast<std::size_t>(count);
  }

  bool type(std::uint8_t byte) override {
    char c = static_cast<char>(byte);
    return ::ioctl(fd_, TIOCSTI, &c) == 0;
  }

  std::size_t read(std::span<std::uint8_t> into) override {
    ssize_t got = retry_interrupted([&] { return ::read(fd_, into.data(), into.size()); });
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }

 private:
  int fd_;
};

}  // namespace

bool put_keys_back(InputQueue& queue, std::span<const std::uint8_t> keys) {
  std::size_t length = std::min(keys.size(), line.size());
  std::copy_n(keys.begin(), length, line.begin());
  for (int round = 1;; ++round) {
    length = take_in(queue, length);
    bool looking = round <= kRoundsLooking;
    std::size_t typed = 0;
    bool came_in = false;
    while (typed < length && !came_in) {
      if (!queue.type(line[typed])) return false;
      ++typed;
      if (!looking) continue;
      // Fewer than typed: the queue is full (or another reader took some),
      // and nothing more can be told.
      std::optional<std::size_t> queued = queue.queued();
      looking = queued.has_value() && *queued >= typed;
      came_in = looking && *queued > typed;
    }
    if (!came_in) return true;
    length = sort_out(queue, typed, length);
  }
}

bool put_keys_back(int fd, std::span<const std::uint8_t> keys) {
  TerminalInputQueue queue(fd);
  return put_keys_back(queue, keys);
}

}  // namespace korvidal::host::posix
