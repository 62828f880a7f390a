#include "host/posix/keys_put_back.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace korvidal::host::posix {
namespace {

// An input queue into which the terminal delivers bytes at chosen moments
// of the hand-back: just before or just after a byte is typed back, or
// after a read.
class ScriptedQueue final : public InputQueue {
 public:
  enum class When { kBeforeTyping, kAfterTyping, kAfterRead };
  struct Delivery {
    When when;
    int count;  // the how-manieth typing or read, from 1
    std::string bytes;
  };

  std::string bytes;
  std::vector<Delivery> deliveries;
  bool every_typing = false;   // a byte comes in after every byte typed back
  int refuse_typing = 0;       // the how-manieth typing is refused; 0: none
  std::size_t room = 1 << 20;  // bytes typed into a full queue are lost

  std::optional<std::size_t> queued() override { return bytes.size(); }

  bool type(std::uint8_t byte) override {
    ++typings_;
    if (typings_ == refuse_typing) return false;
    deliver(When::kBeforeTyping, typings_);
    if (bytes.size() < room) bytes += static_cast<char>(byte);
    deliver(When::kAfterTyping, typings_);
    if (every_typing) bytes += '*';
    return true;
  }

  std::size_t read(std::span<std::uint8_t> into) override {
    std::size_t n = std::min(into.size(), bytes.size());
    std::copy_n(bytes.begin(), n, into.begin());
    bytes.erase(0, n);
    deliver(When::kAfterRead, ++reads_);
    return n;
  }

  int typings() const { return typings_; }

 private:
  void deliver(When when, int count) {
    for (const Delivery& delivery : deliveries) {
      if (delivery.when == when && delivery.count == count) bytes += delivery.bytes;
    }
  }

  int typings_ = 0;
  int reads_ = 0;
};

using When = ScriptedQueue::When;

bool put_back(ScriptedQueue& queue, const std::string& keys) {
  std::vector<std::uint8_t> held(keys.begin(), keys.end());
  return put_keys_back(queue, held);
}

// The keys ab c held, d e typed after them and queued: whatever the
// terminal delivers while they go back comes after all of them.
TEST(KeysPutBackTest, BytesThatComeInMeanwhileGoBehindTheKeys) {
  struct Case {
    const char* what;
    std::string keys;
    std::vector<ScriptedQueue::Delivery> deliveries;
    std::string queue;
  };
  const Case cases[] = {
      {"nothing comes in", "abc", {}, "abcde"},
      {"XY just after the second byte", "abc", {{When::kAfterTyping, 2, "XY"}}, "abcdeXY"},
      {"XY just before the first byte", "abc", {{When::kBeforeTyping, 1, "XY"}}, "abcdeXY"},
      {"XY just before the last byte", "abc", {{When::kBeforeTyping, 5, "XY"}}, "abcdeXY"},
      {"X in the first round, Y in the second",
       "abc",
       {{When::kAfterTyping, 2, "X"}, {When::kAfterTyping, 5, "Y"}},
       "abcdeXY"},
      {"X, then Z while the queue is read back",
       "abc",
       {{When::kAfterTyping, 3, "X"}, {When::kAfterRead, 2, "Z"}},
       "abcdeXZ"},
      {"the value of the byte typed back just then", "abc", {{When::kAfterTyping, 1, "a"}}, "abcdea"},
      {"a key held twice, and the same value coming in", "aab", {{When::kBeforeTyping, 2, "a"}}, "aabdea"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedQueue queue;
    queue.bytes = "de";
    queue.deliveries = c.deliveries;
    EXPECT_TRUE(put_back(queue, c.keys));
    EXPECT_EQ(queue.bytes, c.queue);
  }
}

// A terminal that delivers a byte after every byte typed back: the hand-
// back still ends, with every byte in the queue.
TEST(KeysPutBackTest, AFloodThatNeverStopsStillEnds) {
  ScriptedQueue queue;
  queue.bytes = "de";
  queue.every_typing = true;
  EXPECT_TRUE(put_back(queue, "abc"));
  EXPECT_EQ(queue.bytes.substr(0, 2), "a*") << "the last round types without looking";
  EXPECT_NE(queue.bytes.find('e'), std::string::npos);
}

// More keys than the queue holds: it is filled with the first of them,
// in one round; the keys typed after them have no room behind them.
TEST(KeysPutBackTest, KeysBeyondTheQueuesRoomAreLostOnce) {
  ScriptedQueue queue;
  queue.bytes = "de";
  queue.room = kInputQueueRoom - 1;
  EXPECT_TRUE(put_back(queue, std::string(5000, 'k')));
  EXPECT_EQ(queue.bytes, std::string(kInputQueueRoom - 1, 'k'));
  EXPECT_EQ(queue.typings(), static_cast<int>(kInputQueueRoom));
}

TEST(KeysPutBackTest, ARefusedByteEndsIt) {
  ScriptedQueue queue;
  queue.refuse_typing = 3;
  EXPECT_FALSE(put_back(queue, "abcd"));
  EXPECT_EQ(queue.bytes, "ab");
}

// On a real pseudo-terminal, with a thread typing on the terminal's side
// while a long run of keys goes back: the bytes typed there come after all
// of the keys, in the order typed. Keys and typed bytes differ in value, so
// the order is known exactly. When the system delivers a typed byte is its
// own affair (often only after the hand-back on a busy machine); the
// scripted queue above places them exactly.
TEST(KeysPutBackTest, KeysTypedOnTheTerminalMeanwhileComeAfterThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "typing into a terminal that is not the controlling one needs root";
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(slave, &raw), 0);
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
  char probe = 'p';
  char typed_back = 0;
  if (::ioctl(slave, TIOCSTI, &probe) != 0 || ::read(slave, &typed_back, 1) != 1 || typed_back != probe) {
    ::close(slave);
    ::close(master);
    GTEST_SKIP() << "TIOCSTI here does not type the byte it is given";
  }
  std::vector<std::uint8_t> keys;
  for (int i = 0; i < 4000; ++i) keys.push_back(static_cast<std::uint8_t>('a' + i % 26));
  const std::string typed = "0123456789";
  // Each byte is typed once the hand-back has put a hundred bytes back, and
  // the next once the queue has been read back (or the hand-back is over).
  std::atomic<bool> done{false};
  auto queued = [slave] {
    int count = 0;
    return ::ioctl(slave, FIONREAD, &count) == 0 ? count : 0;
  };
  std::atomic<bool> started{false};
  std::thread typist([&] {
    started = true;
    for (char c : typed) {
      while (!done && queued() < 100) std::this_thread::yield();
      if (::write(master, &c, 1) != 1) return;
      while (!done && queued() >= 100) std::this_thread::yield();
    }
  });
  while (!started) std::this_thread::yield();
  bool put = put_keys_back(slave, keys);
  done = true;
  typist.join();
  // The terminal's side delivers what it was given a moment later.
  const std::string expected = std::string(keys.begin(), keys.end()) + typed;
  std::string queue;
  pollfd readable{slave, POLLIN, 0};
  while (queue.size() < expected.size() && ::poll(&readable, 1, 2000) == 1) {
    char buffer[512];
    ssize_t got = ::read(slave, buffer, sizeof buffer);
    if (got <= 0) break;
    queue.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(slave);
  ::close(master);
  EXPECT_TRUE(put);
  EXPECT_EQ(queue, expected);
}

}  // namespace
}  // namespace korvidal::host::posix
