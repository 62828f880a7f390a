/*
 * Builds key records by hand and checks the entry, wait and modifier rules of the decoder against
 * them, with no console involved. Two small builders turn a key press or release into the plain
 * record, and tables pair such records with the result expected. The last test carries the decoded
 * scan code on into the key table, so it checks that decoder and table agree on which keys yield a
 * value at the prompt. The tests share only constants, so they can run in any order.
 */
#include "host/keys/key_record_decoder.h"

#include <gtest/gtest.h>

#include "host/keys/pc_keys.h"

namespace korvidal::host::keys {
namespace {

namespace ck = control_key;

// The bare names from here on are control-state bits, while those qualified with virtual_key are
// key codes. For Shift both are 0x10, so a mix-up of the two would compile and pass unnoticed.
constexpr std::uint32_t kShift = ck::kShift;
constexpr std::uint32_t kCtrl = ck::kLeftCtrl;
constexpr std::uint32_t kRightCtrl = ck::kRightCtrl;
constexpr std::uint32_t kAlt = ck::kLeftAlt;
// AltGr shows up as right Alt together with left Ctrl. With both bits and a character set,
// key_entry returns the character before its Alt branch, which would give 0 instead of '@'.
constexpr std::uint32_t kAltGr = ck::kRightAlt | ck::kLeftCtrl;
constexpr std::uint32_t kGrey = ck::kEnhanced;

// The fields are filled by position, so the order must match KeyRecordFields. The key code and
// scan code have the same type, and swapping them would still compile.
KeyRecordFields down(std::uint16_t vk, std::uint16_t scan, std::uint8_t character, std::uint32_t state = 0) {
  return KeyRecordFields{true, 1, vk, scan, character, state};
}

// A release makes an entry just when the key is Alt and the character is not 0, which is why a
// character is passed here too.
KeyRecordFields up(std::uint16_t vk, std::uint16_t scan, std::uint8_t character, std::uint32_t state = 0) {
  return KeyRecordFields{false, 1, vk, scan, character, state};
}

// One row of the entry table; an empty entry means that the record must make none.
struct EntryCase {
  const char* what;
  KeyRecordFields record;
  std::optional<KeyEntry> entry;
};

std::optional<KeyEntry> entry(std::uint8_t character, std::uint8_t scan) { return KeyEntry{character, scan}; }
// No entry at all, which differs from entry(0, 0), the entry that Ctrl+Break makes.
constexpr std::nullopt_t kNone = std::nullopt;

// Virtual-key codes of the keys used below.
constexpr std::uint16_t kVkBack = 0x08, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20;
constexpr std::uint16_t kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkDelete = 0x2E;
constexpr std::uint16_t kVk0 = 0x30, kVk1 = 0x31, kVk2 = 0x32, kVkC = 0x43, kVkQ = 0x51, kVkX = 0x58;
// The decoder has no test for these codes: it picks out function and keypad keys by scan code, so
// the scan code in each row is what counts.
constexpr std::uint16_t kVkNumpad2 = 0x62, kVkF1 = 0x70, kVkF10 = 0x79, kVkF11 = 0x7A, kVkF12 = 0x7B;
// 0xA2 lies between kLeftShift and kRightAlt, so is_modifier_or_lock_key accepts it through its
// range check and not through a case of its own.
constexpr std::uint16_t kVkLeftControl = 0xA2, kVkVolumeUp = 0xAF, kVkEquals = 0xBB;

// The number in down or up is the make code, the one in entry the code reported. For Alt+1, make
// code 2 is in the digit row and becomes 2 + 118 = 120; for Ctrl+grey Left, 75 is looked up in the
// key table and gives 115. The grey bit decides some rows: Alt with scan code 80 and no grey bit
// makes nothing, and the volume key, without that bit, would come out as 0 and 48, the entry of
// Alt+B.
const EntryCase kEntryCases[] = {
    {"x", down(kVkX, 45, 'x'), entry('x', 45)},
    {"Shift+X", down(kVkX, 45, 'X', kShift), entry('X', 45)},
    {"space", down(kVkSpace, 57, ' '), entry(' ', 57)},
    {"Enter", down(kVkReturn, 28, 13), entry(13, 28)},
    {"grey Enter keeps its character", down(kVkReturn, 28, 13, kGrey), entry(13, 28)},
    {"Esc", down(kVkEscape, 1, 27), entry(27, 1)},
    {"Backspace", down(kVkBack, 14, 8), entry(8, 14)},
    {"Ctrl+C is the byte 3", down(kVkC, 46, 3, kCtrl), entry(3, 46)},
    {"right Ctrl+C", down(kVkC, 46, 3, kRightCtrl), entry(3, 46)},
    {"Ctrl+2 is the NUL key", down(kVk2, 3, 0, kCtrl), entry(0, 3)},
    {"Shift+Tab", down(virtual_key::kTab, 15, 9, kShift), entry(0, 15)},
    {"Tab", down(virtual_key::kTab, 15, 9), entry(9, 15)},
    {"F1", down(kVkF1, 59, 0), entry(0, 59)},
    {"F10", down(kVkF10, 68, 0), entry(0, 68)},
    {"F11", down(kVkF11, 87, 0), entry(0, 133)},
    {"F12", down(kVkF12, 88, 0), entry(0, 134)},
    {"Shift+F1", down(kVkF1, 59, 0, kShift), entry(0, 84)},
    {"Shift+F12", down(kVkF12, 88, 0, kShift), entry(0, 136)},
    {"Ctrl+F1", down(kVkF1, 59, 0, kCtrl), entry(0, 94)},
    {"Ctrl+F11", down(kVkF11, 87, 0, kCtrl), entry(0, 137)},
    {"Alt+F10", down(kVkF10, 68, 0, kAlt), entry(0, 113)},
    {"Alt+F12", down(kVkF12, 88, 0, kAlt), entry(0, 140)},
    {"grey Up", down(kVkUp, 72, 0, kGrey), entry(0, 72)},
    {"keypad Up with Num Lock off", down(kVkUp, 72, 0), entry(0, 72)},
    {"Shift+grey Home", down(kVkHome, 71, 0, kGrey | kShift), entry(0, 71)},
    {"Ctrl+grey Left", down(kVkLeft, 75, 0, kGrey | kCtrl), entry(0, 115)},
    {"Ctrl+grey Home", down(kVkHome, 71, 0, kGrey | kCtrl), entry(0, 119)},
    {"Ctrl+grey Up", down(kVkUp, 72, 0, kGrey | kCtrl), entry(0, 141)},
    {"Ctrl+grey Delete", down(kVkDelete, 83, 0, kGrey | kCtrl), entry(0, 147)},
    {"Alt+grey Up", down(kVkUp, 72, 0, kGrey | kAlt), entry(0, 152)},
    {"Alt+X", down(kVkX, 45, 'x', kAlt), entry(0, 45)},
    {"Alt+Q", down(kVkQ, 16, 'q', kAlt), entry(0, 16)},
    {"Alt+1", down(kVk1, 2, '1', kAlt), entry(0, 120)},
    {"Alt+0", down(kVk0, 11, '0', kAlt), entry(0, 129)},
    {"Alt+=", down(kVkEquals, 13, '=', kAlt), entry(0, 131)},
    {"Alt+Enter", down(kVkReturn, 28, 13, kAlt), entry(0, 28)},
    {"Alt+Tab", down(virtual_key::kTab, 15, 9, kAlt), entry(0, 165)},
    {"AltGr+Q types @ on a German layout", down(kVkQ, 16, '@', kAltGr), entry('@', 16)},
    {"Ctrl+Break leaves 0 and 0", down(virtual_key::kCancel, 70, 0, kCtrl), entry(0, 0)},
    {"Alt with a keypad digit types nothing yet", down(kVkNumpad2, 80, 0, kAlt), kNone},
    {"the release of Alt brings the typed code", up(virtual_key::kAlt, 56, 224), entry(224, 0)},
    {"a release of Alt without a code", up(virtual_key::kAlt, 56, 0), kNone},
    {"the release of a character key", up(kVkX, 45, 'x'), kNone},
    {"Shift alone", down(virtual_key::kShift, 42, 0, kShift), kNone},
    {"left Ctrl alone", down(kVkLeftControl, 29, 0, kCtrl), kNone},
    {"Alt alone", down(virtual_key::kAlt, 56, 0, kAlt), kNone},
    {"Caps Lock", down(virtual_key::kCapsLock, 58, 0), kNone},
    {"Num Lock", down(virtual_key::kNumLock, 69, 0, kGrey), kNone},
    {"Scroll Lock", down(virtual_key::kScrollLock, 70, 0), kNone},
    {"Pause", down(virtual_key::kPause, 69, 0), kNone},
    {"left Windows key", down(virtual_key::kLeftWindows, 91, 0, kGrey), kNone},
    {"Print Screen", down(virtual_key::kPrintScreen, 55, 0, kGrey), kNone},
    {"Ctrl+Print Screen", down(virtual_key::kPrintScreen, 55, 0, kGrey | kCtrl), entry(0, 114)},
    {"volume key of a newer keyboard", down(kVkVolumeUp, 48, 0, kGrey), kNone},
};

TEST(KeyRecordDecoderTest, EntryMadeByEachRecord) {
  for (const EntryCase& c : kEntryCases) {
    SCOPED_TRACE(c.what);
    std::optional<KeyEntry> made = key_entry(c.record);
    // This must stop the test on a mismatch, since the lines below read c.entry whenever made
    // holds a value. The rows after a failing one are then not run.
    ASSERT_EQ(made.has_value(), c.entry.has_value());
    if (made) {
      EXPECT_EQ(made->character, c.entry->character);
      EXPECT_EQ(made->scan_code, c.entry->scan_code);
    }
  }
}

// Ending a wait and making an entry are separate rules. Shift alone ends the wait but makes no
// entry, while the release of Alt with character 65 makes the entry 65 and 0 but ends no wait.
TEST(KeyRecordDecoderTest, EveryKeyDownEndsTheWaitAndNoReleaseDoes) {
  struct WaitCase {
    const char* what;
    KeyRecordFields record;
    bool ends;
  };
  KeyRecordFields repeat = down(kVkX, 45, 'x');
  // The count plays no part in the answer; ends_key_wait reads key_down alone.
  repeat.repeat_count = 3;
  const WaitCase cases[] = {
      {"character key", down(kVkX, 45, 'x'), true},
      {"automatic repeat", repeat, true},
      {"Shift alone", down(virtual_key::kShift, 42, 0, kShift), true},
      {"Ctrl alone", down(virtual_key::kControl, 29, 0, kCtrl), true},
      {"Caps Lock", down(virtual_key::kCapsLock, 58, 0), true},
      {"Scroll Lock", down(virtual_key::kScrollLock, 70, 0), true},
      {"Ctrl+Break", down(virtual_key::kCancel, 70, 0, kCtrl), true},
      {"release of a character key", up(kVkX, 45, 'x'), false},
      {"release of Shift", up(virtual_key::kShift, 42, 0), false},
      {"release of Alt with a typed code", up(virtual_key::kAlt, 56, 65), false},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ends_key_wait(c.record), c.ends);
  }
}

TEST(KeyRecordDecoderTest, ModifierAndLockKeysAloneAreToldApart) {
  // kLeftShift and kRightAlt are the two ends of the left/right modifier range, so they check that
  // both limits are included.
  const std::uint16_t modifiers[] = {virtual_key::kShift,     virtual_key::kControl,  virtual_key::kAlt,
                                     virtual_key::kCapsLock,  virtual_key::kNumLock,  virtual_key::kScrollLock,
                                     virtual_key::kLeftShift, virtual_key::kRightAlt, virtual_key::kLeftWindows};
  for (std::uint16_t vk : modifiers) EXPECT_TRUE(is_modifier_or_lock_key(vk)) << vk;
  // Pause belongs here although it makes no entry either: key_entry rules it out separately, in
  // makes_no_entry.
  const std::uint16_t others[] = {
      kVkX, kVkReturn, kVkF1, kVkUp, virtual_key::kCancel, virtual_key::kTab, virtual_key::kPause};
  for (std::uint16_t vk : others) EXPECT_FALSE(is_modifier_or_lock_key(vk)) << vk;
}

// Whether the key read gives a value (0 and the code) for what a key
// without a character makes, on a 101-key keyboard, as the prompt sees it.
TEST(KeyRecordDecoderTest, KeyValuesAtThePrompt) {
  struct ValueCase {
    const char* what;
    KeyRecordFields record;
    bool valued;
  };
  // Each answer depends on the form's bit in the key table, not on whether a code exists. Ctrl+Up
  // decodes to 141, but Up is valued only alone and with Shift; Ctrl+Home decodes to 119 and has
  // its Ctrl bit set.
  const ValueCase cases[] = {
      {"F1", down(kVkF1, 59, 0), true},
      {"grey Up", down(kVkUp, 72, 0, kGrey), true},
      {"Alt+X", down(kVkX, 45, 'x', kAlt), true},
      {"Shift+F1", down(kVkF1, 59, 0, kShift), true},
      {"Alt+Enter is not accepted", down(kVkReturn, 28, 13, kAlt), false},
      {"Ctrl+Up is not accepted", down(kVkUp, 72, 0, kGrey | kCtrl), false},
      {"Ctrl+grey Delete is not accepted", down(kVkDelete, 83, 0, kGrey | kCtrl), false},
      {"Ctrl+grey Home", down(kVkHome, 71, 0, kGrey | kCtrl), true},
      {"Alt+Tab is not accepted", down(virtual_key::kTab, 15, 9, kAlt), false},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<KeyEntry> made = key_entry(c.record);
    ASSERT_TRUE(made.has_value());
    // The scan code alone is not enough: a plain x also carries 45, the code of Alt+X, and only
    // the character 0 tells the two apart.
    ASSERT_EQ(made->character, 0);
    EXPECT_EQ(pc_keys::gives_key_value(made->scan_code), c.valued);
  }
}

}  // namespace
}  // namespace korvidal::host::keys
