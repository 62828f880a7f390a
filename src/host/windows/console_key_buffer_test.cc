#include "host/windows/console_key_buffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace korvidal::host::windows {
namespace {

constexpr std::uint16_t kVkA = 0x41, kVkB = 0x42, kVkQ = 0x51, kVkR = 0x52, kVkX = 0x58, kVkY = 0x59;

KeyRecordFields down(std::uint16_t vk, std::uint8_t character, std::uint16_t repeats = 1) {
  return KeyRecordFields{true, repeats, vk, 0x10, character, 0};
}
KeyRecordFields up(std::uint16_t vk, std::uint8_t character) { return KeyRecordFields{false, 1, vk, 0x10, character, 0}; }
KeyRecordFields shift_down() { return KeyRecordFields{true, 1, virtual_key::kShift, 42, 0, control_key::kShift}; }
KeyRecordFields caps_lock_down() { return KeyRecordFields{true, 1, virtual_key::kCapsLock, 58, 0, 0}; }

// Console input: the records already there, and those that arrive one by
// one while the program waits (a record that is not a key's is nullopt).
// When both run out the input is gone and a read fails.
class ScriptedRecords final : public InputRecordSource {
 public:
  std::deque<std::optional<KeyRecordFields>> pending;
  std::deque<std::optional<KeyRecordFields>> arriving;

  bool record_pending() override { return !pending.empty(); }
  bool read_record(std::optional<KeyRecordFields>& key) override {
    std::deque<std::optional<KeyRecordFields>>& from = pending.empty() ? arriving : pending;
    if (from.empty()) return false;
    key = from.front();
    from.pop_front();
    return true;
  }
  void discard_records() override { pending.clear(); }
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

TEST(ConsoleKeyBufferTest, WaitsEndWhenTheInputIsGone) {
  ScriptedRecords records;
  records.arriving = {up(kVkA, 'a')};
  ConsoleKeyBuffer keys(records);
  keys.wait_for_key_press();
  keys.wait_and_discard_one_key();
  EXPECT_FALSE(keys.take_key().has_value());
}

}  // namespace
}  // namespace korvidal::host::windows
