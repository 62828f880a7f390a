// Turns one console key record into what the program's keyboard rules need:
// whether it ends a wait for a key press, whether it is a modifier or lock
// key on its own, and the key buffer entry (character code and PC scan code)
// that a PC keyboard handler would have made for it.
//
// The record comes in as plain numbers, so the rules build and are tested on
// every host; the Win32 side only copies the fields across.
#pragma once

#include <cstdint>
#include <optional>

#include "host/keyboard.h"

namespace korvidal::host::keys {

// The bits of a key record's control-key state that the decoding reads.
namespace control_key {
inline constexpr std::uint32_t kRightAlt = 0x0001;
inline constexpr std::uint32_t kLeftAlt = 0x0002;
inline constexpr std::uint32_t kRightCtrl = 0x0004;
inline constexpr std::uint32_t kLeftCtrl = 0x0008;
inline constexpr std::uint32_t kShift = 0x0010;
// One of the grey keys of a 101-key keyboard (the separate cursor block,
// grey Enter and grey slash, the right-hand Ctrl and Alt).
inline constexpr std::uint32_t kEnhanced = 0x0100;
}  // namespace control_key

// Virtual-key codes the decoding tells apart.
namespace virtual_key {
inline constexpr std::uint16_t kCancel = 0x03;  // Ctrl+Break
inline constexpr std::uint16_t kTab = 0x09;
inline constexpr std::uint16_t kShift = 0x10;
inline constexpr std::uint16_t kControl = 0x11;
inline constexpr std::uint16_t kAlt = 0x12;
inline constexpr std::uint16_t kPause = 0x13;
inline constexpr std::uint16_t kCapsLock = 0x14;
inline constexpr std::uint16_t kPrintScreen = 0x2C;
inline constexpr std::uint16_t kLeftWindows = 0x5B;
inline constexpr std::uint16_t kRightWindows = 0x5C;
inline constexpr std::uint16_t kApplications = 0x5D;
inline constexpr std::uint16_t kNumLock = 0x90;
inline constexpr std::uint16_t kScrollLock = 0x91;
inline constexpr std::uint16_t kLeftShift = 0xA0;
inline constexpr std::uint16_t kRightAlt = 0xA5;  // the last of the left/right modifier codes
}  // namespace virtual_key

struct KeyRecordFields {
  bool key_down = false;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;
  std::uint16_t scan_code = 0;  // the key's make code, as the keyboard sends it
  std::uint8_t character = 0;   // in the console's input code page; 0 for none
  std::uint32_t control_state = 0;
};

// Every key going down ends the wait: character keys, keys without a
// character, modifiers and lock keys alone, and each automatic repeat.
// Key releases do not.
bool ends_key_wait(const KeyRecordFields& record);

// Shift, Ctrl, Alt, the Windows keys, Caps Lock, Num Lock and Scroll Lock.
bool is_modifier_or_lock_key(std::uint16_t virtual_key_code);

// The key buffer entry the record makes, or nothing: key releases, modifier
// and lock keys alone, Pause, the Windows and menu keys and the extra keys of
// newer keyboards make none. Keys without a character give 0 and the scan
// code a PC reports for that key with the modifiers held (Shift+F1 84,
// Ctrl+Left 115, Alt+1 120, F11 133 ...); Ctrl+Break gives 0 and 0.
std::optional<KeyEntry> key_entry(const KeyRecordFields& record);

}  // namespace korvidal::host::keys
