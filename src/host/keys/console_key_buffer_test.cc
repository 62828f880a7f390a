#include "host/keys/console_key_buffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace korvidal::host::keys {
namespace {

constexpr std::uint16_t kVkA = 0x41, kVkB = 0x42, kVkQ = 0x51, kVkR = 0x52, kVkX = 0x58, kVkY = 0x59;

KeyRecordFields down(std::uint16_t vk, std::uint8_t character, std::uint16_t repeats = 1) {
  return KeyRecordFields{true, repeats, vk, 0x10, character, 0};
}
KeyRecordFields up(std::uint16_t vk, std::uint8_t character) {
  return KeyRecordFields{false, 1, vk, 0x10, character, 0};
}
KeyRecordFields space_down() { return down(0x20, ' '); }
KeyRecordFields space_up() { return up(0x20, ' '); }
KeyRecordFields shift_down() { return KeyRecordFields{true, 1, virtual_key::kShift, 42, 0, control_key::kShift}; }
KeyRecordFields caps_lock_down() { return KeyRecordFields{true, 1, virtual_key::kCapsLock, 58, 0, 0}; }

// Console input: the records already there, and those that arrive one by
// one while the program waits (a record that is not a key's is nullopt).
// When both run out the input is gone and a read fails. Each record read is
// stamped in its raw bytes with the order it was typed in, so that a record
// written back can be told from a copy made up anew, and with the time it
// was read: kShown, or for an arriving record the time given for it after
// kShown.
const std::chrono::steady_clock::time_point kShown =
    std::chrono::steady_clock::time_point{} + std::chrono::hours(1);

class ScriptedRecords final : public ConsoleRecordSource {
 public:
  std::deque<std::optional<KeyRecordFields>> pending;
  std::deque<std::optional<KeyRecordFields>> arriving;
  std::deque<std::chrono::milliseconds> arriving_after_shown;  // one for each arriving record, or none
  std::vector<InputRecord> written;                            // every record written back, in order
  int writes = 0;
  bool gone_at_once = false;  // the console went away: every read fails, records queued or not

  std::size_t records_queued() override {
    return gone_at_once ? pending.size() : pending.size() + returned_.size();
  }
  bool read_record(InputRecord& record) override {
    if (gone_at_once) return false;
    if (!returned_.empty()) {
      record = returned_.front();
      returned_.pop_front();
      return true;
    }
    std::deque<std::optional<KeyRecordFields>>& from = pending.empty() ? arriving : pending;
    if (from.empty()) return false;
    record = InputRecord{from.front(), {}, kShown};
    record.raw[0] = static_cast<std::uint8_t>(++typed_);
    from.pop_front();
    if (&from == &arriving && !arriving_after_shown.empty()) {
      record.read_at += arriving_after_shown.front();
      arriving_after_shown.pop_front();
    }
    return true;
  }
  bool type_into(const std::vector<InputRecord>& records) override {
    ++writes;
    written.insert(written.end(), records.begin(), records.end());
    returned_.insert(returned_.end(), records.begin(), records.end());
    return true;
  }

  // Keys typed after the program last read the input.
  void type_later(std::deque<std::optional<KeyRecordFields>> keys) {
    for (auto& key : keys) pending.push_back(key);
  }

  // What the next program to read the console gets, in order: each record
  // as "<character><+ down|- up>[xN repeats]@<order typed>", "shift+" for
  // Shift, or "other@<order typed>".
  std::vector<std::string> what_the_next_reader_gets() {
    std::vector<std::string> seen;
    InputRecord record;
    while (records_queued() > 0 && read_record(record)) {
      std::string text;
      if (!record.key) {
        text = "other";
      } else {
        text = record.key->virtual_key == virtual_key::kShift
                   ? std::string("shift")
                   : std::string(1, static_cast<char>(record.key->character));
        text += record.key->key_down ? "+" : "-";
        if (record.key->repeat_count != 1) text += "x" + std::to_string(record.key->repeat_count);
      }
      seen.push_back(text + "@" + std::to_string(record.raw[0]));
    }
    return seen;
  }

 private:
  std::deque<InputRecord> returned_;  // written back, ahead of `pending`
  int typed_ = 0;
};

std::vector<std::uint8_t> taken_characters(ConsoleKeyBuffer& keys) {
  std::vector<std::uint8_t> characters;
  while (std::optional<KeyEntry> entry = keys.take_key()) characters.push_back(entry->character);
  return characters;
}

TEST(ConsoleKeyBufferTest, RecordsPendingWhenTheWaitBeginsDoNotEndIt) {
  ScriptedRecords records;
  records.pending = {down(kVkA, 'a'), up(kVkA, 'a')};
  records.arriving = {down(kVkX, 'x'), down(kVkY, 'y')};
  ConsoleKeyBuffer keys(records);
  keys.wait_for_key_press();
  EXPECT_EQ(records.arriving.size(), 1u) << "the wait did not end at the first new key going down";
  // The older key comes first, then the one that ended the wait; the key
  // that went down after the wait is not pending yet.
  EXPECT_EQ(taken_characters(keys), (std::vector<std::uint8_t>{'a', 'x'}));
}

TEST(ConsoleKeyBufferTest, ReleasesAndOtherRecordsWaitOnAModifierAloneEndsIt) {
  ScriptedRecords records;
  records.arriving = {up(kVkX, 'x'), std::nullopt, shift_down(), down(kVkX, 'X')};
  ConsoleKeyBuffer keys(records);
  keys.wait_for_key_press();
  EXPECT_EQ(records.arriving.size(), 1u) << "Shift going down did not end the wait";
  // Shift alone makes no entry: the key read finds the buffer empty.
  EXPECT_FALSE(keys.take_key().has_value());
}

TEST(ConsoleKeyBufferTest, ARepeatedKeyMakesAnEntryPerRepeat) {
  ScriptedRecords records;
  records.arriving = {down(kVkA, 'a', 3)};
  ConsoleKeyBuffer keys(records);
  keys.wait_for_key_press();
  EXPECT_EQ(taken_characters(keys), (std::vector<std::uint8_t>{'a', 'a', 'a'}));
}

TEST(ConsoleKeyBufferTest, KeysTypedBeforeAnyWaitAreTakenInOrder) {
  ScriptedRecords records;
  records.pending = {down(kVkB, 'b'), up(kVkB, 'b'), down(kVkA, 'a')};
  ConsoleKeyBuffer keys(records);
  EXPECT_EQ(taken_characters(keys), (std::vector<std::uint8_t>{'b', 'a'}));
}

TEST(ConsoleKeyBufferTest, ExitPromptDropsTypedAheadKeysAndIgnoresModifiersAlone) {
  ScriptedRecords records;
  records.pending = {down(kVkA, 'a'), down(kVkB, 'b')};
  ConsoleKeyBuffer keys(records);
  EXPECT_EQ(keys.take_key()->character, 'a');  // one of them is in the buffer already
  keys.discard_typed_ahead();
  EXPECT_TRUE(records.pending.empty());
  EXPECT_FALSE(keys.take_key().has_value());

  records.arriving = {shift_down(), caps_lock_down(), up(kVkQ, 'q'), down(kVkQ, 'q'), down(kVkR, 'r')};
  keys.wait_and_discard_one_key();
  ASSERT_EQ(records.arriving.size(), 1u) << "the exit prompt did not end at the first key that is not a modifier";
  EXPECT_EQ(records.arriving.front()->virtual_key, kVkR);
}

// A console that goes away (its window or the session closed) fails every
// read: each wait ends, no key comes any more, and nothing goes back.
TEST(ConsoleKeyBufferTest, AConsoleThatGoesAwayEndsEveryWait) {
  struct Case {
    const char* what;
    std::deque<std::optional<KeyRecordFields>> pending;
    std::deque<std::optional<KeyRecordFields>> arriving;  // then the console goes away
    bool away_with_records_queued;
    int waits_ended_by_a_key;  // before the one the console's going ends
    std::vector<std::uint8_t> taken;
  };
  const Case cases[] = {
      {"before any key", {}, {}, false, 0, {}},
      {"after a release", {}, {up(kVkA, 'a')}, false, 0, {}},
      {"after a wait that Shift ended", {}, {shift_down()}, false, 1, {}},
      {"with keys typed ahead", {down(kVkA, 'a'), down(kVkB, 'b')}, {}, false, 0, {'a', 'b'}},
      {"with records still queued", {down(kVkA, 'a')}, {}, true, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRecords records;
    records.pending = c.pending;
    records.arriving = c.arriving;
    records.gone_at_once = c.away_with_records_queued;
    ConsoleKeyBuffer keys(records);
    for (int i = 0; i < c.waits_ended_by_a_key; ++i) {
      keys.wait_for_key_press();
      EXPECT_FALSE(keys.gone());
    }
    keys.wait_for_key_press();
    EXPECT_TRUE(keys.gone());
    EXPECT_EQ(taken_characters(keys), c.taken) << "the keys read before the console went away";
    keys.discard_typed_ahead();
    keys.wait_and_discard_one_key();  // the exit prompt's wait ends too
    EXPECT_TRUE(keys.gone());
    keys.hand_back();
    EXPECT_EQ(records.writes, 0);
  }
}

struct GiveBackCase {
  const char* what;
  std::deque<std::optional<KeyRecordFields>> typed_ahead;  // pending when the wait begins
  std::deque<std::optional<KeyRecordFields>> during_wait;  // arriving while it waits
  int keys_taken;
  std::deque<std::optional<KeyRecordFields>> typed_later;  // after the last read
  std::vector<std::string> next_reader_gets;
};

TEST(ConsoleKeyBufferTest, RecordsNotUsedGoBackAheadOfLaterKeys) {
  // clang-format off
  const GiveBackCase cases[] = {
      {"typed ahead, the oldest key taken", {down(kVkA, 'a'), up(kVkA, 'a'), down(kVkB, 'b'), up(kVkB, 'b')},
       {down(kVkX, 'x')}, 1, {}, {"b+@3", "b-@4", "x+@5"}},
      {"later keys stay behind", {down(kVkA, 'a'), down(kVkB, 'b')}, {down(kVkX, 'x')}, 1,
       {down(kVkY, 'y'), up(kVkY, 'y')}, {"b+@2", "x+@3", "y+@4", "y-@5"}},
      {"every entry taken: the later keys are left as they are", {down(kVkA, 'a')}, {down(kVkX, 'x')}, 2,
       {down(kVkY, 'y')}, {"y+@3"}},
      {"a key held down goes back with the repeats not taken", {}, {down(kVkA, 'a', 3)}, 1, {}, {"a+x2@1"}},
      {"records that are not keys go back unchanged in their place", {down(kVkA, 'a'), down(kVkB, 'b'), std::nullopt},
       {down(kVkX, 'x')}, 1, {}, {"b+@2", "other@3", "x+@4"}},
      {"what came before the first key not taken is used up with the keys taken",
       {down(kVkA, 'a'), up(kVkA, 'a'), std::nullopt, shift_down(), down(kVkB, 'B')}, {down(kVkX, 'x')}, 1, {},
       {"B+@5", "x+@6"}},
      {"a wait ended by Shift alone leaves nothing to give back", {}, {shift_down()}, 1, {down(kVkX, 'X')},
       {"X+@2"}},
      {"nothing taken at all (the key came from standard input)", {down(kVkA, 'a')}, {down(kVkX, 'x')}, 0, {},
       {"a+@1", "x+@2"}},
  };
  // clang-format on
  for (const GiveBackCase& c : cases) {
    ScriptedRecords records;
    records.pending = c.typed_ahead;
    records.arriving = c.during_wait;
    ConsoleKeyBuffer keys(records);
    keys.wait_for_key_press();
    for (int i = 0; i < c.keys_taken; ++i) keys.take_key();
    records.type_later(c.typed_later);
    keys.hand_back();
    keys.hand_back();  // every end gives back once
    EXPECT_LE(records.writes, 1) << c.what;
    EXPECT_EQ(records.what_the_next_reader_gets(), c.next_reader_gets) << c.what;
  }
}

TEST(ConsoleKeyBufferTest, TheExitPromptLeavesNothingToGiveBack) {
  ScriptedRecords records;
  records.pending = {down(kVkA, 'a'), down(kVkB, 'b')};
  records.arriving = {down(kVkQ, 'q')};
  ConsoleKeyBuffer keys(records);
  keys.wait_for_key_press();
  keys.discard_typed_ahead();
  records.arriving = {down(kVkR, 'r')};
  keys.wait_and_discard_one_key();
  records.type_later({down(kVkY, 'y')});
  keys.hand_back();
  EXPECT_EQ(records.writes, 0);
  EXPECT_EQ(records.what_the_next_reader_gets(), (std::vector<std::string>{"y+@5"}));
}

// The close of a window of the program's own: the records arrive at the
// given times after the line that asks for a key; the one that closes the
// window is named by its place among them.
TEST(ConsoleKeyBufferTest, AWindowClosesAtTheFirstNewKeyHalfASecondAfterItsLine) {
  using Arrival = std::pair<int, std::optional<KeyRecordFields>>;  // milliseconds after the line, record
  struct Case {
    const char* what;
    bool prompt_key_read;  // Space going down was read at the prompt, before the line
    bool exit_prompt;      // then an error's exit prompt took a key (Q)
    std::deque<std::optional<KeyRecordFields>> typed_before_line;  // queued when the line is shown
    std::vector<Arrival> arriving;
    int closed_by;  // the place among `arriving`; -1: none, the console went away
  };
  // clang-format off
  const Case cases[] = {
      {"a key 1 s after the line", true, false, {space_up()}, {{1000, down(kVkQ, 'q')}}, 0},
      {"a key at 0.5 s", false, false, {}, {{500, down(kVkQ, 'q')}}, 0},
      {"a second press 150 ms after the first", true, false, {space_up()},
       {{150, space_down()}, {230, space_up()}, {1150, down(kVkQ, 'q')}}, 2},
      {"a second press 400 ms after the first", true, false, {space_up()},
       {{400, space_down()}, {480, space_up()}, {1400, down(kVkQ, 'q')}}, 2},
      {"the prompt's key held for 1.2 s, repeating", true, false, {},
       {{560, space_down()}, {600, space_down()}, {640, space_down()}, {1100, space_down()}, {1140, space_up()},
        {2140, down(kVkQ, 'q')}}, 5},
      {"a key that went down while converting, held", false, false, {down(kVkA, 'a')},
       {{700, down(kVkA, 'a')}, {800, up(kVkA, 'a')}, {900, down(kVkA, 'a')}}, 2},
      {"a key pressed within the half second and held past it", false, false, {},
       {{300, down(kVkB, 'b')}, {960, down(kVkB, 'b')}, {1000, up(kVkB, 'b')}, {1500, down(kVkB, 'b')}}, 3},
      {"keys typed before the line, released", false, false, {down(kVkX, 'x'), up(kVkX, 'x')},
       {{600, down(kVkX, 'x')}}, 0},
      {"releases and records that are not keys", false, false, {},
       {{700, up(kVkA, 'a')}, {800, std::nullopt}, {900, down(kVkQ, 'q')}}, 2},
      {"Shift alone, as in the key wait", false, false, {}, {{700, shift_down()}}, 0},
      {"the exit prompt read out the release of the prompt's key", true, true, {space_up()},
       {{700, space_down()}}, 0},
      {"the console goes away", true, false, {}, {{100, down(kVkQ, 'q')}}, -1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRecords records;
    ConsoleKeyBuffer keys(records);
    if (c.prompt_key_read) {
      records.arriving = {space_down()};
      keys.wait_for_key_press();
      ASSERT_EQ(keys.take_key()->character, ' ');
    }
    records.type_later(c.typed_before_line);
    if (c.exit_prompt) {
      keys.discard_typed_ahead();
      records.arriving = {down(kVkQ, 'q')};
      keys.wait_and_discard_one_key();
    }
    keys.hand_back();
    for (const Arrival& arrival : c.arriving) {
      records.arriving_after_shown.push_back(std::chrono::milliseconds(arrival.first));
      records.arriving.push_back(arrival.second);
    }
    keys.wait_for_closing_key(kShown);
    EXPECT_EQ(keys.gone(), c.closed_by < 0);
    int read = static_cast<int>(c.arriving.size() - records.arriving.size());
    EXPECT_EQ(read - 1, c.closed_by < 0 ? static_cast<int>(c.arriving.size()) - 1 : c.closed_by);
    EXPECT_FALSE(keys.take_key().has_value()) << "the buffer keeps nothing after the close";
  }
}

}  // namespace
}  // namespace korvidal::host::keys
