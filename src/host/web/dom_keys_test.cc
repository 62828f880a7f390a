/*
 * Runs browser key events through the steps that turn a key into the program's input:
 * record_fields builds a record, keys::key_entry makes an entry of it, and pc_keys::key_value
 * reads the value. On the way the record is asked whether it ends a wait for a key and whether it
 * is a modifier or lock key alone. One table drives the keys going down; a short loop covers keys
 * going up.
 */
#include "host/web/dom_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/keys/pc_keys.h"

namespace korvidal::host::web {
namespace {

constexpr std::uint32_t kShift = modifier::kShift;
constexpr std::uint32_t kCtrl = modifier::kCtrl;
constexpr std::uint32_t kAlt = modifier::kAlt;
constexpr std::uint32_t kAltGraph = modifier::kAltGraph;

// What the program makes of a key going down: the key value it reads
// (nothing for a key that makes no entry, or one the key read skips), and
// whether the key is a modifier or lock key alone, which the exit prompt
// lets pass.
struct KeyCase {
  const char* what;
  const char* code;
  const char* key;
  std::uint16_t key_code;
  // The lock keys set no bit in these cases: their state shows only in `key`, as in "X with Caps
  // Lock" and the two rows for keypad 8.
  std::uint32_t modifiers;
  std::optional<std::string> value;
  bool modifier_alone;
};

// The value of a key without a character: a zero byte, then the code, so two(45) is the bytes 0
// and 45. The zero is built by count because a literal would end at it.
std::string two(std::uint8_t code) { return std::string(1, '\0') + static_cast<char>(code); }

// Several rows share a `code` and differ in `key` or the modifiers: Numpad8 gives two(72) as
// "ArrowUp" but "8" as "8", and Enter gives "\r", or "\n" with Ctrl. Ctrl+Break and the volume key
// have no value and yet are not modifiers alone, so one column cannot be derived from the other.
const KeyCase kKeyCases[] = {
    {"x", "KeyX", "x", 88, 0, "x", false},
    {"X with Caps Lock", "KeyX", "X", 88, 0, "X", false},
    {"X with Shift", "KeyX", "X", 88, kShift, "X", false},
    {"Shift alone", "ShiftLeft", "Shift", 16, kShift, std::nullopt, true},
    {"right Ctrl alone", "ControlRight", "Control", 17, kCtrl, std::nullopt, true},
    {"Alt alone", "AltLeft", "Alt", 18, kAlt, std::nullopt, true},
    {"AltGr alone", "AltRight", "AltGraph", 225, kAltGraph, std::nullopt, true},
    {"Caps Lock", "CapsLock", "CapsLock", 20, 0, std::nullopt, true},
    {"Num Lock", "NumLock", "NumLock", 144, 0, std::nullopt, true},
    {"the system key", "MetaLeft", "Meta", 91, 0, std::nullopt, true},
    {"Enter", "Enter", "Enter", 13, 0, "\r", false},
    {"grey Enter", "NumpadEnter", "Enter", 13, 0, "\r", false},
    {"Ctrl+Enter", "Enter", "Enter", 13, kCtrl, "\n", false},
    {"Esc", "Escape", "Escape", 27, 0, "\x1b", false},
    {"Backspace", "Backspace", "Backspace", 8, 0, "\b", false},
    {"space", "Space", " ", 32, 0, " ", false},
    {"Ctrl+C", "KeyC", "c", 67, kCtrl, "\x03", false},
    {"Ctrl+Break", "Pause", "Cancel", 3, kCtrl, std::nullopt, false},
    {"Alt+X", "KeyX", "x", 88, kAlt, two(45), false},
    {"Alt+1", "Digit1", "1", 49, kAlt, two(120), false},
    {"F1", "F1", "F1", 112, 0, two(59), false},
    {"Shift+F1", "F1", "F1", 112, kShift, two(84), false},
    {"F12", "F12", "F12", 123, 0, two(134), false},
    {"Up", "ArrowUp", "ArrowUp", 38, 0, two(72), false},
    {"Ctrl+Left", "ArrowLeft", "ArrowLeft", 37, kCtrl, two(115), false},
    {"keypad 8 without Num Lock", "Numpad8", "ArrowUp", 38, 0, two(72), false},
    {"keypad 8 with Num Lock", "Numpad8", "8", 104, 0, "8", false},
    {"Shift+Tab", "Tab", "Tab", 9, kShift, two(15), false},
    {"AltGr+Q on a German layout", "KeyQ", "@", 81, kAltGraph, "@", false},
    {"a letter of the code page", "Semicolon", "\xc3\xa9", 186, 0, "\x82", false},           // é
    {"a character the code page lacks", "KeyE", "\xe2\x82\xac", 69, kAltGraph, "?", false},  // €
    {"a key the PC lacks", "AudioVolumeUp", "AudioVolumeUp", 175, 0, std::nullopt, false},
};

TEST(DomKeysTest, AKeyGoingDownIsThePcKeyItStandsFor) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.what);
    // DomKeyEvent takes the numbers before the texts, unlike the columns of KeyCase.
    keys::KeyRecordFields fields = record_fields(DomKeyEvent{true, c.key_code, c.modifiers, c.code, c.key});
    // Holds for every row, even for Shift alone and for keys that give no value.
    EXPECT_TRUE(keys::ends_key_wait(fields));
    EXPECT_EQ(keys::is_modifier_or_lock_key(fields.virtual_key), c.modifier_alone);
    std::optional<KeyEntry> entry = keys::key_entry(fields);
    // Without an entry there is nothing to read, so a missing entry and a skipped one both end as
    // nullopt.
    std::optional<std::string> value = entry ? pc_keys::key_value(*entry, true) : std::nullopt;
    EXPECT_EQ(value, c.value);
  }
}

TEST(DomKeysTest, AKeyGoingUpEndsNoWaitAndMakesNoEntry) {
  for (const char* key : {"x", "Shift", "Enter"}) {
    SCOPED_TRACE(key);
    // Only the key text changes between the rounds; the key code and `code` stay those of X.
    keys::KeyRecordFields fields = record_fields(DomKeyEvent{false, 88, 0, "KeyX", key});
    EXPECT_FALSE(keys::ends_key_wait(fields));
    EXPECT_EQ(keys::key_entry(fields), std::nullopt);
  }
}

}  // namespace
}  // namespace korvidal::host::web
