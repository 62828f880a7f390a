#include "host/keys/terminal_key_buffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace korvidal::host::keys {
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
  std::deque<Chunk> arrivals;
  bool typing_allowed = true;
  std::string typed_into;
  int discards = 0;
  std::int64_t now = 0;
  std::int64_t step = 0;

  std::size_t bytes_queued() override { return gone_ ? 0 : queued.size(); }

  Arrival wait_for_input(int milliseconds) override {
    std::int64_t deadline = now + milliseconds;
    while (!gone_ && queued.empty()) {
      if (arrivals.empty() || (milliseconds >= 0 && arrivals.front().at > deadline)) {
        if (milliseconds < 0) return Arrival::kGone;
        now = deadline;
        return Arrival::kTimedOut;
      }
      arrive();
    }
    return gone_ ? Arrival::kGone : Arrival::kMore;
  }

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

  // Each reading of the clock moves it on by `step` ms, as time passes
  // between two readings on a busy machine.
  std::int64_t milliseconds_now() override {
    std::int64_t reading = now;
    now += step;
    return reading;
  }

  void holding(std::span<const std::uint8_t> bytes) override {
    held.assign(bytes.begin(), bytes.end());
    if (held.find('\x1b') != std::string::npos) ++escapes_told;
  }

  // Everything still to come, now.
  void arrive_all() {
    while (!arrivals.empty()) arrive();
  }

  std::string held;      // what the key buffer said it holds, last
  int escapes_told = 0;  // how many times that held an Esc

 private:
  void arrive() {
    Chunk next = arrivals.front();
    arrivals.pop_front();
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

// Start-up: the requests go out, and the cursor answer is awaited 200 ms.
AnswersInTime start_up(TerminalKeyBuffer& keys) {
  keys.requests_sent();
  return keys.await_cursor_answer(200);
}

std::vector<KeyEntry> taken_keys(TerminalKeyBuffer& keys) {
  std::vector<KeyEntry> taken;
  while (std::optional<KeyEntry> key = keys.take_key()) taken.push_back(*key);
  return taken;
}

struct WaitCase {
  const char* name;
  std::string queued;  // before the wait
  std::vector<Script> arrivals;
  std::size_t arrivals_left;  // after the wait
  bool gone;
  std::vector<KeyEntry> keys;  // then taken, without waiting
};

// clang-format off
const std::vector<WaitCase> kWaitCases = {
    {"NewKeyEndsTheWait", "", {{10, "x"}, {20, "y"}}, 1, false, {character('x')}},
    {"PendingKeysDoNotEndIt", "ab", {{10, "x"}, {20, "y"}}, 1, false,
     {character('a'), character('b'), character('x')}},
    {"PendingSequenceThenAKey", "\x1b[A", {{10, "q"}}, 0, false, {scan(72), character('q')}},
    {"HangUpEndsIt", "", {hang_up_at(5), {10, "x"}}, 1, true, {}},
    // The key pending was read before the wait slept: it stays readable.
    {"HangUpWithKeysPendingEndsIt", "a", {hang_up_at(5)}, 0, true, {character('a')}},
};
// clang-format on

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class KeyWaitTest : public testing::TestWithParam<WaitCase> {};

TEST_P(KeyWaitTest, EndsAtTheFirstNewByteOrAHangUp) {
  const WaitCase& c = GetParam();
  ScriptedBytes bytes;
  bytes.queued = c.queued;
  bytes.arrivals.assign(c.arrivals.begin(), c.arrivals.end());
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  keys.wait_for_key_press();
  EXPECT_EQ(bytes.arrivals.size(), c.arrivals_left);
  EXPECT_EQ(keys.gone(), c.gone);
  EXPECT_EQ(taken_keys(keys), c.keys);
}

INSTANTIATE_TEST_SUITE_P(Scripts, KeyWaitTest, testing::ValuesIn(kWaitCases),
                         [](const testing::TestParamInfo<WaitCase>& param_info) { return param_info.param.name; });

// The keys pending when the wait begins are read into the buffer, so that
// the wait sleeps until a new byte; they go back at the end in front of
// the keys typed after them, and the buffer tells at each change what it
// holds, for an end by a signal.
TEST(TerminalKeyBufferTest, KeysPendingAtTheWaitAreHeldUntilTakenOrGivenBack) {
  ScriptedBytes bytes;
  bytes.queued = "ab";
  bytes.arrivals = {{10, "x"}, {20, "yz"}};
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  keys.wait_for_key_press();
  EXPECT_EQ(bytes.now, 10);
  EXPECT_EQ(bytes.queued, "x");
  EXPECT_EQ(bytes.held, "ab");
  EXPECT_EQ(keys.take_key(), character('a'));
  EXPECT_EQ(bytes.held, "b");
  bytes.arrive_all();
  keys.hand_back();
  EXPECT_EQ(bytes.typed_into, "bxyz");
  EXPECT_EQ(bytes.held, "");
}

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

// The answers to the start-up requests, as a terminal sends them.
const std::string kCursorAt24 = "\x1b[24;1R";
const std::string kCursorShown = "\x1b[?25;1$y";
const std::string kCursorHidden = "\x1b[?25;2$y";
const std::string kAttributes = "\x1b[?1;2c";
const std::string kAllAnswers = kCursorAt24 + kCursorShown + kAttributes;

TerminalAnswer cursor_at(std::size_t offset, int row, int column, std::size_t length) {
  return TerminalAnswer{offset, length, AnswerKind::kCursorPosition, row, column};
}

struct StartUpCase {
  const char* name;
  std::vector<Script> arrivals;
  std::optional<TerminalAnswer> cursor;
  bool complete;
  std::int64_t done_at;        // the clock when start-up goes on
  std::vector<KeyEntry> keys;  // taken afterwards
};

// clang-format off
const std::vector<StartUpCase> kStartUpCases = {
    {"AllAnswers", {{5, kAllAnswers}}, cursor_at(0, 24, 1, 7), true, 5, {}},
    {"KeysTypedBeforeTheAnswersAreKept", {{1, "ab"}, {5, kAllAnswers}}, cursor_at(2, 24, 1, 7), true, 5,
     {character('a'), character('b')}},
    {"AnswersInPiecesEndAtTheCursors", {{5, "\x1b[5;"}, {8, "10R\x1b[?25"}, {9, ";1$y\x1b[?1;2c"}},
     cursor_at(0, 5, 10, 7), false, 8, {}},
    {"KeyRightAfterTheAnswers", {{5, kAllAnswers + "x"}}, cursor_at(0, 24, 1, 7), true, 5, {character('x')}},
    {"CursorButNoAttributes", {{5, kCursorAt24}}, cursor_at(0, 24, 1, 7), false, 5, {}},
    {"AttributesButNoCursor", {{5, kAttributes + "a"}}, std::nullopt, true, 5, {character('a')}},
    {"NoAnswerInTime", {{1, "a"}, {300, kAllAnswers}}, std::nullopt, false, 200, {character('a')}},
    {"HangUpBeforeTheAnswers", {hang_up_at(3)}, std::nullopt, false, 3, {}},
};
// clang-format on

void PrintTo(const StartUpCase& c, std::ostream* out) { *out << c.name; }

class StartUpAnswersTest : public testing::TestWithParam<StartUpCase> {};

TEST_P(StartUpAnswersTest, TakesTheAnswersOutAndKeepsTheKeys) {
  const StartUpCase& c = GetParam();
  ScriptedBytes bytes;
  bytes.arrivals.assign(c.arrivals.begin(), c.arrivals.end());
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  AnswersInTime answers = start_up(keys);
  EXPECT_EQ(answers.cursor_position, c.cursor);
  EXPECT_EQ(answers.complete, c.complete);
  EXPECT_EQ(bytes.now, c.done_at);
  EXPECT_EQ(taken_keys(keys), c.keys);
}

INSTANTIATE_TEST_SUITE_P(Scripts, StartUpAnswersTest, testing::ValuesIn(kStartUpCases),
                         [](const testing::TestParamInfo<StartUpCase>& param_info) {
                           return param_info.param.name;
                         });

// Start-up gives up after 200 ms; the key wait follows at once. Answers
// that come later, whole or in pieces however far apart within the window,
// never end the wait and never reach the key read.
struct LateAnswerCase {
  const char* name;
  std::vector<Script> arrivals;
  std::int64_t wait_ends_at;
  bool gone;
  std::vector<KeyEntry> keys;  // taken after the wait
  bool cursor_hidden;
};

// clang-format off
const std::vector<LateAnswerCase> kLateAnswerCases = {
    {"AnswersAt400ms", {{400, kAllAnswers}, {1000, "a"}}, 1000, false, {character('a')}, false},
    {"AnswersAt3s", {{3000, kAllAnswers}, {3500, "x"}}, 3500, false, {character('x')}, false},
    {"HiddenCursorAnsweredLate", {{400, kCursorAt24 + kCursorHidden + kAttributes}, {1000, "x"}}, 1000, false,
     {character('x')}, true},
    {"AnswersInPieces", {{400, "\x1b[24;"}, {420, "1R\x1b[?25;1"}, {430, "$y\x1b[?1;2c"}, {1000, "x"}}, 1000, false,
     {character('x')}, false},
    {"AnswerPieceOnlyEscAtFirst", {{400, "\x1b"}, {410, "[24;1R" + kCursorShown + kAttributes}, {1000, "x"}}, 1000,
     false, {character('x')}, false},
    {"NeverAnswers", {{1000, "x"}}, 1000, false, {character('x')}, false},
    {"CursorAnsweredButNeverTheAttributes", {{5, kCursorAt24}, {1000, "\x1b[1;2R"}, {1100, "x"}}, 1100, false,
     {character('x')}, false},
    {"AfterTheAttributesF3WithShiftIsAKeyAgain", {{5, kCursorAt24 + kAttributes}, {1000, "\x1b[1;2R"}}, 1000, false,
     {scan(86)}, false},
    {"KeysTypedBeforeTheAnswersStillNeedANewKey", {{1, "b"}, {400, kAllAnswers}, {1000, "x"}}, 1000, false,
     {character('b'), character('x')}, false},
    {"KeyInTheSameReadAsTheAnswers", {{400, kAllAnswers + "q"}}, 400, false, {character('q')}, false},
    {"KeyBeforeTheAnswersInTheSameRead", {{400, "q" + kAllAnswers}}, 400, false, {character('q')}, false},
    {"EscTypedAloneInTheWindowIsAKeyWhenItCloses", {{1000, "\x1b"}}, kAnswerWindowMilliseconds, false,
     {character(0x1B)}, false},
    {"EscTypedAloneAfterTheWindowIsAKeyAtOnce", {{3100, "\x1b"}}, 3100, false, {character(0x1B)}, false},
    {"AnArrowKeyIsAKeyAtOnce", {{1000, "\x1b[A"}}, 1000, false, {scan(72)}, false},
    {"AnInsertKeyEndsAtItsLastByte", {{1000, "\x1b[2~"}}, 1000, false, {scan(82)}, false},
    {"AltXIsAKeyAtOnce", {{1000, "\x1bx"}}, 1000, false, {scan(45)}, false},
    {"APieceWhoseRestComesLateInTheWindowIsNoKey", {{700, "\x1b[5;"}, {2900, "10R"}, {2950, "x"}}, 2950, false,
     {character('x')}, false},
    {"APieceLeftUnfinishedIsAKeyWhenTheWindowCloses", {{1000, "\x1b[5;"}}, kAnswerWindowMilliseconds, false,
     {scan(kNoScanCode)}, false},
    {"AKeyTypedAfterAnAnswersFirstBytesIsAKey", {{1000, "\x1b[5;"}, {1100, "x"}}, 1100, false,
     {scan(kNoScanCode)}, false},
    {"HangUpInsteadOfTheAnswers", {hang_up_at(400)}, 400, true, {}, false},
};
// clang-format on

void PrintTo(const LateAnswerCase& c, std::ostream* out) { *out << c.name; }

class LateAnswerTest : public testing::TestWithParam<LateAnswerCase> {};

TEST_P(LateAnswerTest, OnlyAKeyEndsTheWait) {
  const LateAnswerCase& c = GetParam();
  ScriptedBytes bytes;
  bytes.arrivals.assign(c.arrivals.begin(), c.arrivals.end());
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  start_up(keys);
  keys.wait_for_key_press();
  EXPECT_EQ(bytes.now, c.wait_ends_at);
  EXPECT_EQ(keys.gone(), c.gone);
  EXPECT_EQ(taken_keys(keys), c.keys);
  EXPECT_EQ(keys.cursor_was_hidden(), c.cursor_hidden);
}

INSTANTIATE_TEST_SUITE_P(Scripts, LateAnswerTest, testing::ValuesIn(kLateAnswerCases),
                         [](const testing::TestParamInfo<LateAnswerCase>& param_info) {
                           return param_info.param.name;
                         });

// The window closes between the clock's readings in the wait: an Esc, or
// an answer's first bytes, read just before its end. What is left of the
// window is then nothing, never a wait without a limit, so that the bytes
// are a key when it closes, not when the next key comes.
TEST(TerminalKeyBufferTest, AWindowThatClosesBetweenTwoReadingsEndsTheWait) {
  struct Case {
    const char* what;
    std::int64_t typed_at;
    std::string typed;
    std::int64_t step;  // ms per reading of the clock
    KeyEntry key;
  };
  const Case cases[] = {
      {"Esc 3 ms before the end, 2 ms per reading", kAnswerWindowMilliseconds - 3, "\x1b", 2, character(0x1B)},
      {"Esc 2 ms before the end, 1 ms per reading", kAnswerWindowMilliseconds - 2, "\x1b", 1, character(0x1B)},
      {"an answer's first bytes 3 ms before the end", kAnswerWindowMilliseconds - 3, "\x1b[5;", 2,
       scan(kNoScanCode)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedBytes bytes;
    bytes.step = c.step;
    bytes.arrivals = {{c.typed_at, c.typed}, {5000, "x"}};
    TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
    ASSERT_FALSE(start_up(keys).complete);
    keys.wait_for_key_press();
    EXPECT_EQ(bytes.arrivals.size(), 1u) << "the wait went on until the next key";
    EXPECT_LT(bytes.now, 5000);
    EXPECT_FALSE(keys.gone());
    EXPECT_EQ(taken_keys(keys), std::vector{c.key});
  }
}

// An answer split over a slow link: each piece comes a while after the one
// before. Whatever the split and the gap within the window, the pieces are
// held until they make the answer, and only the x typed afterwards ends
// the wait.
TEST(TerminalKeyBufferTest, AnswersInPiecesFarApartNeverEndTheWait) {
  const std::string cursor = "\x1b[5;10R";
  const std::string attributes = "\x1b[?62;22c";
  const std::string answers = cursor + kCursorShown + attributes;
  struct Split {
    const char* where;
    std::size_t after;  // bytes of `answers` in the first piece
  };
  const Split splits[] = {
      {"after Esc", 1},
      {"inside the cursor answer, after Esc [ 5 ;", 5},
      {"inside the device attributes, after Esc [ ? 6 2 ; 2", cursor.size() + kCursorShown.size() + 7},
  };
  for (std::int64_t first_at : {150, 300}) {  // inside the start-up bound, and after it
    for (const Split& split : splits) {
      for (std::int64_t gap : {60, 700, 2500}) {
        SCOPED_TRACE(testing::Message() << split.where << ", gap " << gap << " ms from " << first_at << " ms");
        ScriptedBytes bytes;
        std::int64_t x_at = first_at + gap + 100;
        bytes.arrivals = {{first_at, answers.substr(0, split.after)},
                          {first_at + gap, answers.substr(split.after)},
                          {x_at, "x"}};
        TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
        start_up(keys);
        keys.wait_for_key_press();
        EXPECT_EQ(bytes.now, x_at);
        EXPECT_EQ(taken_keys(keys), std::vector{character('x')});
      }
    }
  }
  // Every byte on its own, 30 ms after the one before.
  ScriptedBytes bytes;
  std::int64_t at = 300;
  for (char c : answers) bytes.arrivals.push_back({at += 30, std::string(1, c)});
  bytes.arrivals.push_back({at + 100, "x"});
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  start_up(keys);
  keys.wait_for_key_press();
  EXPECT_EQ(bytes.now, at + 100);
  EXPECT_EQ(taken_keys(keys), std::vector{character('x')});
}

// The key read itself holds an answer that grows, and takes the key in
// front of it at once.
TEST(TerminalKeyBufferTest, TheKeyReadWaitsForAnAnswerThatGrows) {
  ScriptedBytes bytes;
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  ASSERT_FALSE(start_up(keys).complete);
  bytes.queued = "\x1b[A\x1b[5";
  bytes.arrivals = {{bytes.now + 700, ";10"}, {bytes.now + 2500, "R"}, {bytes.now + 2600, "q"}};
  EXPECT_EQ(keys.take_key(), scan(72));
  std::int64_t before = bytes.now;
  EXPECT_FALSE(keys.take_key().has_value());
  EXPECT_EQ(bytes.now - before, 2500) << "the key read did not wait for the answer's rest";
}

TEST(TerminalKeyBufferTest, TheKeyReadNeverReturnsAnAnswer) {
  ScriptedBytes bytes;
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  ASSERT_FALSE(start_up(keys).complete);
  bytes.queued = "a" + kCursorAt24 + "b";
  EXPECT_EQ(taken_keys(keys), (std::vector{character('a'), character('b')}));
  // The rest of an answer that arrives while the key read looks at its
  // start is waited for.
  bytes.queued = "\x1b[24";
  bytes.arrivals = {{bytes.now + 20, ";1R" + kCursorShown + kAttributes + "c"}};
  EXPECT_EQ(taken_keys(keys), (std::vector{character('c')}));
}

TEST(TerminalKeyBufferTest, ExitPromptDropsTypedAheadKeysThenTakesOneNewKey) {
  ScriptedBytes bytes;
  bytes.arrivals = {{1, "a"}, {300, "late"}};
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  ASSERT_FALSE(start_up(keys).complete);  // holds the a
  bytes.queued = "bc";
  keys.discard_typed_ahead();
  EXPECT_TRUE(bytes.queued.empty());
  EXPECT_FALSE(keys.take_key().has_value());

  bytes.arrivals = {{400, "d"}, {500, "e"}};
  keys.wait_and_discard_one_key();
  EXPECT_EQ(bytes.arrivals.size(), 1u);
  EXPECT_FALSE(keys.take_key().has_value()) << "the prompt's key was left behind";
}

TEST(TerminalKeyBufferTest, HeldKeysGoBackInFrontOfTheQueuedOnes) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "typing into the terminal allowed" : "refused");
    ScriptedBytes bytes;
    bytes.arrivals = {{1, "ab"}, {5, kAllAnswers}};
    bytes.typing_allowed = allowed;
    TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
    ASSERT_TRUE(start_up(keys).complete);
    bytes.queued = "cd";
    keys.hand_back();
    EXPECT_EQ(bytes.typed_into, allowed ? "abcd" : "");
    EXPECT_EQ(bytes.queued, allowed ? "" : "cd");
    // Refused: the held keys are lost, the queued ones stay for the key read.
    std::vector<KeyEntry> left = allowed ? std::vector<KeyEntry>{} : std::vector{character('c'), character('d')};
    EXPECT_EQ(taken_keys(keys), left);
  }
}

TEST(TerminalKeyBufferTest, ALateAnswerDoesNotEndTheExitPromptsWait) {
  ScriptedBytes bytes;
  TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
  ASSERT_FALSE(start_up(keys).complete);
  bytes.queued = "k\x1b[24;";  // a key, and an answer's first bytes
  keys.discard_typed_ahead();
  bytes.arrivals = {{300, "1R" + kCursorShown}, {350, kAttributes}, {900, "z"}, {950, "w"}};
  keys.wait_and_discard_one_key();
  EXPECT_EQ(bytes.now, 900);
  EXPECT_EQ(taken_keys(keys), std::vector<KeyEntry>{}) << "the prompt's key was left behind";
}

// At the end the answers still due are waited for until the window
// closes, so that they do not reach the shell; the keys go back without
// them. A terminal that never answers costs the rest of the window, and
// nothing once it has passed.
TEST(TerminalKeyBufferTest, TheEndWaitsOutTheRestOfTheWindowForTheAnswersStillDue) {
  struct Case {
    const char* what;
    std::int64_t end_at;           // from the requests
    std::vector<Script> arrivals;  // from the moment of the end
    std::int64_t waited;
    std::string typed_into;
    std::string left_queued;
  };
  const Case cases[] = {
      {"answers 0.3 s after the end", 200, {{300, kAllAnswers}}, 300, "ab", ""},
      {"answers 2.5 s after the end", 200, {{2500, kAllAnswers}}, 2500, "ab", ""},
      {"answers in pieces far apart",
       200,
       {{300, "\x1b[24;"}, {2000, "1R" + kCursorShown + kAttributes}},
       2000,
       "ab",
       ""},
      {"a key typed among them", 200, {{100, "c"}, {300, kAllAnswers}}, 300, "abc", ""},
      {"no answer comes", 200, {}, kAnswerWindowMilliseconds - 200, "ab", ""},
      {"an end late in the window", 2500, {}, kAnswerWindowMilliseconds - 2500, "ab", ""},
      {"an end after the window", 5000, {}, 0, "ab", ""},
      {"the answers come after the window",
       200,
       {{2900, kAllAnswers}},
       kAnswerWindowMilliseconds - 200,
       "ab",
       kAllAnswers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedBytes bytes;
    bytes.arrivals = {{1, "ab"}};
    TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
    ASSERT_FALSE(start_up(keys).complete);
    bytes.now = c.end_at;
    for (Script piece : c.arrivals) {
      piece.at += c.end_at;
      bytes.arrivals.push_back(piece);
    }
    keys.hand_back();
    EXPECT_EQ(bytes.now - c.end_at, c.waited);
    EXPECT_EQ(bytes.typed_into, c.typed_into);
    bytes.arrive_all();
    EXPECT_EQ(bytes.queued, c.left_queued);
  }
}

// After a stop the cursor is asked again. The answers come in the order
// asked, so where the start-up answers are still due, the second cursor
// answer is the one asked for.
TEST(TerminalKeyBufferTest, TheCursorAskedAgainIsTheAnswerToTheNewRequests) {
  struct Case {
    const char* what;
    std::vector<Script> arrivals;  // the second requests go out at 1000
    std::optional<int> row;
    std::int64_t done_at;
  };
  const Case cases[] = {
      {"start-up answers in time", {{5, kAllAnswers}, {1020, "\x1b[7;1R" + kAttributes}}, 7, 1020},
      {"start-up answers after the new requests",
       {{1500, kAllAnswers}, {1600, "\x1b[9;1R"}, {1610, kAttributes}},
       9,
       1600},
      {"no new answer in the window", {{5, kAllAnswers}}, std::nullopt, 1000 + kAnswerWindowMilliseconds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedBytes bytes;
    bytes.arrivals.assign(c.arrivals.begin(), c.arrivals.end());
    TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
    start_up(keys);
    bytes.now = std::max<std::int64_t>(bytes.now, 1000);
    keys.requests_sent();
    AnswersInTime answers = keys.await_cursor_answer(kAnswerWindowMilliseconds);
    ASSERT_EQ(answers.cursor_position.has_value(), c.row.has_value());
    if (c.row) {
      EXPECT_EQ(answers.cursor_position->first, *c.row);
    }
    EXPECT_EQ(bytes.now, c.done_at);
    EXPECT_TRUE(keys.answers_cursor_requests());
  }
}

// What an end by a signal would type back, at every moment: the keys, never
// an answer, whether it is whole and not yet taken out, or still growing,
// or the only bytes held; after the last answer, keys that look like one.
TEST(TerminalKeyBufferTest, TheHeldKeysToldForASignalNeverHoldAnAnswer) {
  struct Case {
    const char* what;
    std::string read;  // in one read, right after the requests
    std::string held;  // told last
    bool escapes;      // whether any telling held an Esc
  };
  const Case cases[] = {
      {"whole answers among keys", "ab" + kAllAnswers + "cd", "abcd", false},
      {"an answer's first bytes after keys", "ab" + kCursorAt24 + "\x1b[?1;", "ab", false},
      {"an answer's first bytes alone", kCursorAt24 + kCursorShown + "\x1b[?", "", false},
      {"after the last answer, F3 with Shift", kAllAnswers + "\x1b[1;2R", "\x1b[1;2R", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedBytes bytes;
    TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
    keys.requests_sent();
    bytes.queued = c.read;
    keys.await_cursor_answer(200);
    EXPECT_EQ(bytes.held, c.held);
    EXPECT_EQ(bytes.escapes_told > 0, c.escapes);
  }
}

TEST(TerminalKeyBufferTest, AnswersNeverGoBackToTheShell) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "typing into the terminal allowed" : "refused");
    ScriptedBytes bytes;
    bytes.arrivals = {{1, "ab"}};
    bytes.typing_allowed = allowed;
    TerminalKeyBuffer keys(bytes, KeyDecoderSettings{});
    ASSERT_FALSE(start_up(keys).complete);
    bytes.queued = kCursorAt24 + "c" + kCursorShown + "d\x1b[?1;";
    keys.hand_back();
    EXPECT_EQ(bytes.typed_into, allowed ? "abcd" : "");
    EXPECT_EQ(bytes.queued, "");
  }
}

}  // namespace
}  // namespace korvidal::host::keys
