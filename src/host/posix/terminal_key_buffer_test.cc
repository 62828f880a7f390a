/*
 * Drives TerminalKeyBuffer with a scripted byte source whose clock is simulated, so that limits of
 * 50 or 200 ms are tested exactly and without real waiting. A script lists chunks of bytes or
 * hang-ups with their times; waiting or reading moves them into the queue and advances the clock.
 * The tests then compare the keys taken, the arrivals left over and whether the terminal is gone.
 * Three tables cover waiting, taking a key and the cursor answer, and two single tests cover
 * discarding and handing back.
 */
#include "host/posix/terminal_key_buffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace korvidal::host::posix {
namespace {

// A terminal's input queue on a clock of its own: the bytes queued already,
// and the bytes that arrive later, each at its time in milliseconds. A hang-up
// is an arrival too; so is the end of the script, for a wait with no limit.
class ScriptedBytes final : public TerminalByteSource {
 public:
  struct Chunk {
    std::int64_t at;
    std::string bytes;
    bool hang_up = false;
  };

  std::string queued;
  // Must be in order of time, since only the front chunk is ever looked at.
  std::deque<Chunk> arrivals;
  bool typing_allowed = true;
  // Kept apart from queued: bytes typed back are recorded here and do not become readable again.
  std::string typed_into;
  int discards = 0;
  std::int64_t now = 0;

  // A hang-up hides bytes that were queued but not yet read.
  std::size_t bytes_queued() override { return gone_ ? 0 : queued.size(); }

  // Plays arrivals until the queue holds more than count bytes. A negative limit means no limit,
  // and the deadline is then not looked at. A chunk due exactly at the deadline still arrives in
  // time.
  Arrival wait_for_more_than(std::size_t count, int milliseconds) override {
    std::int64_t deadline = now + milliseconds;
    while (!gone_ && queued.size() <= count) {
      if (arrivals.empty() || (milliseconds >= 0 && arrivals.front().at > deadline)) {
        // With no limit and nothing left to arrive the wait could never end, so it reports a
        // hang-up instead of looping. gone_ stays false.
        if (milliseconds < 0) return Arrival::kGone;
        // A wait that times out has used up its whole time; callers that work out their remaining
        // time from the clock depend on this.
        now = deadline;
        return Arrival::kTimedOut;
      }
      arrive();
    }
    return gone_ ? Arrival::kGone : Arrival::kMore;
  }

  // Acts like a blocking read: on an empty queue it plays arrivals until there is a byte, and
  // fails on a hang-up or at the end of the script.
  bool read_byte(std::uint8_t& byte) override {
    while (!gone_ && queued.empty() && !arrivals.empty()) arrive();
    if (gone_ || queued.empty()) return false;
    byte = static_cast<std::uint8_t>(queued.front());
    queued.erase(0, 1);
    return true;
  }

  void discard_queued() override {
    queued.clear();
    ++discards;
  }

  bool can_type_into() override { return typing_allowed; }
  bool type_into(std::span<const std::uint8_t> bytes) override {
    typed_into.append(bytes.begin(), bytes.end());
    return true;
  }

  std::int64_t milliseconds_now() override { return now; }

 private:
  void arrive() {
    Chunk next = arrivals.front();
    arrivals.pop_front();
    // A chunk whose time has already passed arrives now; the clock never runs backwards.
    now = std::max(now, next.at);
    if (next.hang_up) {
      gone_ = true;
    } else {
      queued += next.bytes;
    }
  }

  bool gone_ = false;
};

using Script = ScriptedBytes::Chunk;

Script hang_up_at(std::int64_t at) { return Script{at, "", true}; }

KeyEntry character(char c) { return KeyEntry{static_cast<std::uint8_t>(c), kNoScanCode}; }
KeyEntry scan(std::uint8_t code) { return KeyEntry{0, code}; }

// Drains the keys without waiting for new ones, because take_key() gives nothing once no byte is
// held or queued. It may still play arrivals to complete a key that has begun.
std::vector<KeyEntry> taken_keys(TerminalKeyBuffer& keys) {
  std::vector<KeyEntry> taken;
  while (std::optional<KeyEntry> key = keys.take_key()) taken.push_back(*key);
  return taken;
}

struct WaitCase {
  const char* name;
  std::string queued;             // before the wait
  std::vector<Script> arrivals;
  std::size_t arrivals_left;      // after the wait
  bool gone;
  std::vector<KeyEntry> keys;     // then taken, without waiting
};

// In PendingSequenceThenAKey three bytes are queued, so the wait ends when q makes it four. In
// HangUpWithKeysPendingEndsIt the a was never read into the held bytes, so it is lost with the
// terminal.
const std::vector<WaitCase> kWaitCases = {
    {"NewKeyEndsTheWait", "", {{10, "x"}, {20, "y"}}, 1, false, {character('x')}},
    {"PendingKeysDoNotEndIt", "ab", {{10, "x"}, {20, "y"}}, 1, false,
     {character('a'), character('b'), character('x')}},
    {"PendingSequenceThenAKey", "\x1b[A", {{10, "q"}}, 0, false, {scan(72), character('q')}},
    {"HangUpEndsIt", "", {hang_up_at(5), {10, "x"}}, 1, true, {}},
    {"HangUpWithKeysPendingEndsIt", "a", {hang_up_at(5)}, 0, true, {}},
};

// GoogleTest finds this by the argument's namespace and prints the case's name in place of its raw
// contents.
void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class KeyWaitTest : public testing::TestWithParam<WaitCase> {};

TEST_P(KeyWaitTest, EndsAtTheFirstNewByteOrAHangUp) {
  const WaitCase& c = GetParam();
  ScriptedBytes bytes;
  bytes.queued = c.queued;
  bytes.arrivals.assign(c.arrivals.begin(), c.arrivals.end());
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  keys.wait_for_key_press();
  // Checked before the keys are taken, since completing a key could play further arrivals.
  EXPECT_EQ(bytes.arrivals.size(), c.arrivals_left);
  EXPECT_EQ(keys.gone(), c.gone);
  EXPECT_EQ(taken_keys(keys), c.keys);
}

INSTANTIATE_TEST_SUITE_P(Scripts, KeyWaitTest, testing::ValuesIn(kWaitCases),
                         [](const testing::TestParamInfo<WaitCase>& param_info) { return param_info.param.name; });

struct TakeCase {
  const char* name;
  std::string queued;
  std::vector<Script> arrivals;
  std::vector<KeyEntry> keys;
};

// The rest of a key is waited for briefly (50 ms), never a key.
const std::vector<TakeCase> kTakeCases = {
    {"NothingQueuedTakesNothing", "", {{5, "x"}}, {}},
    {"RestOfASequenceInTime", "\x1b", {{20, "[B"}}, {scan(80)}},
    {"EscAloneWhenNothingFollowsInTime", "\x1b", {{80, "x"}}, {character(0x1B)}},
    {"RestOfAUtf8CharacterInTime", "\xc3", {{30, "\xa9"}, {200, "z"}}, {scan(kNoScanCode)}},
    {"HangUpInTheMiddleOfASequence", "\x1b[", {hang_up_at(10)}, {scan(26)}},
};

void PrintTo(const TakeCase& c, std::ostream* out) { *out << c.name; }

class TakeKeyTest : public testing::TestWithParam<TakeCase> {};

// The 50 ms count from the key's first byte. With Esc at 0, a "[B" at 20 completes the sequence,
// while an x at 80 is too late: the clock stops at 50 and Esc is a key of its own. Bytes already
// held survive a hang-up and are decoded as they are, as the last case shows.
TEST_P(TakeKeyTest, TakesOneWholeKeyWithoutWaitingForAnother) {
  const TakeCase& c = GetParam();
  ScriptedBytes bytes;
  bytes.queued = c.queued;
  bytes.arrivals.assign(c.arrivals.begin(), c.arrivals.end());
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  EXPECT_EQ(taken_keys(keys), c.keys);
}

INSTANTIATE_TEST_SUITE_P(Scripts, TakeKeyTest, testing::ValuesIn(kTakeCases),
                         [](const testing::TestParamInfo<TakeCase>& param_info) { return param_info.param.name; });

struct CursorCase {
  const char* name;
  std::vector<Script> arrivals;
  std::optional<CursorReport> report;
  std::vector<KeyEntry> keys;  // taken afterwards
};

// The first two numbers of a report are its offset and length in the held bytes. The answer is 7
// bytes long (Esc, [, 5, ;, 1, 0, R), and with "ab" typed ahead of it its offset is 2. Only those
// 7 bytes are cut out, so keys on either side stay in order.
const std::vector<CursorCase> kCursorCases = {
    {"AnswerAlone", {{5, "\x1b[5;10R"}}, CursorReport{0, 7, 5, 10}, {}},
    {"KeysTypedBeforeTheAnswerAreKept", {{1, "ab"}, {5, "\x1b[5;10R"}}, CursorReport{2, 7, 5, 10},
     {character('a'), character('b')}},
    {"AnswerInTwoPieces", {{5, "\x1b[5;"}, {8, "10R"}}, CursorReport{0, 7, 5, 10}, {}},
    {"KeyAfterTheAnswer", {{5, "\x1b[5;10Rx"}}, CursorReport{0, 7, 5, 10}, {character('x')}},
    {"NoAnswerInTime", {{1, "a"}}, std::nullopt, {character('a')}},
    {"HangUpBeforeTheAnswer", {hang_up_at(3)}, std::nullopt, {}},
};

void PrintTo(const CursorCase& c, std::ostream* out) { *out << c.name; }

class CursorAnswerTest : public testing::TestWithParam<CursorCase> {};

TEST_P(CursorAnswerTest, FindsTheAnswerAndKeepsTheKeys) {
  const CursorCase& c = GetParam();
  ScriptedBytes bytes;
  bytes.arrivals.assign(c.arrivals.begin(), c.arrivals.end());
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  EXPECT_EQ(keys.await_cursor_report(200), c.report);
  // The limit covers the whole wait and does not start anew with each arrival: in NoAnswerInTime
  // the a comes at 1, and the wait still ends at 200.
  EXPECT_LE(bytes.now, 200);
  EXPECT_EQ(taken_keys(keys), c.keys);
}

INSTANTIATE_TEST_SUITE_P(Scripts, CursorAnswerTest, testing::ValuesIn(kCursorCases),
                         [](const testing::TestParamInfo<CursorCase>& param_info) { return param_info.param.name; });

TEST(TerminalKeyBufferTest, ExitPromptDropsTypedAheadKeysThenTakesOneNewKey) {
  ScriptedBytes bytes;
  bytes.arrivals = {{1, "a"}, {300, "late"}};
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  ASSERT_FALSE(keys.await_cursor_report(200).has_value());  // holds the a
  // Now one key is held by the buffer and two are still in the terminal's queue; the discard has
  // to clear both places.
  bytes.queued = "bc";
  keys.discard_typed_ahead();
  EXPECT_EQ(bytes.discards, 1);
  EXPECT_TRUE(bytes.queued.empty());
  EXPECT_FALSE(keys.take_key().has_value());

  // Replaces the script, so the "late" chunk never arrives. The clock stands at 200; the prompt
  // waits until 400 for the d and leaves the e unplayed.
  bytes.arrivals = {{400, "d"}, {500, "e"}};
  keys.wait_and_discard_one_key();
  EXPECT_EQ(bytes.arrivals.size(), 1u);
  EXPECT_FALSE(keys.take_key().has_value()) << "the prompt's key was left behind";
}

TEST(TerminalKeyBufferTest, HeldKeysGoBackInFrontOfTheQueuedOnes) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "typing into the terminal allowed" : "refused");
    ScriptedBytes bytes;
    bytes.arrivals = {{1, "ab"}};
    bytes.typing_allowed = allowed;
    TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
    ASSERT_FALSE(keys.await_cursor_report(200).has_value());
    // The held "ab" was typed before these, so the right order is "abcd".
    bytes.queued = "cd";
    keys.hand_back();
    EXPECT_EQ(bytes.typed_into, allowed ? "abcd" : "");
    // When typing is allowed, hand_back() first reads the queued bytes in behind the held ones,
    // which empties the queue. When it is refused, the queue is not touched.
    EXPECT_EQ(bytes.queued, allowed ? "" : "cd");
    // Refused: the held keys are lost, the queued ones stay for the key read.
    std::vector<KeyEntry> left = allowed ? std::vector<KeyEntry>{} : std::vector{character('c'), character('d')};
    EXPECT_EQ(taken_keys(keys), left);
  }
}

}  // namespace
}  // namespace korvidal::host::posix
