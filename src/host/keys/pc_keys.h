// The PC keyboard's keys without a character, in one table: the scan code
// each key gives alone and with Shift, Ctrl or Alt held, and which of those
// codes the key read turns into a two-byte key value (0, then the code).
//
// Both hosts' key decoders make their key entries from this table (a
// terminal names a key by its escape sequence, a Windows console by its make
// code), and key_value() gives each entry its key value by it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/keyboard.h"

namespace korvidal::host::pc_keys {

// 0 in a form: the key held that way types a character, or gives no code.
inline constexpr std::uint8_t kNoCode = 0;

enum class Held { kNone, kShift, kCtrl, kAlt };

struct Forms {
  std::uint8_t plain = kNoCode;
  std::uint8_t shift = kNoCode;
  std::uint8_t ctrl = kNoCode;
  std::uint8_t alt = kNoCode;
};

// Bits for the forms the key read gives a value for.
namespace valued {
inline constexpr std::uint8_t kPlain = 1;
inline constexpr std::uint8_t kShift = 2;
inline constexpr std::uint8_t kCtrl = 4;
inline constexpr std::uint8_t kAlt = 8;
}  // namespace valued

struct Key {
  std::string_view name;
  // What the keyboard sends when the key goes down. The keys of the grey
  // cursor block of a 101-key keyboard send the make code of the keypad key
  // in the same place.
  std::uint8_t make_code;
  // The character a main key types on a US layout without Shift; 0 for the
  // other keys.
  char character;
  Forms forms;
  std::uint8_t valued_forms;  // valued::k... bits
};

// Every key of the table.
std::span<const Key> keys();

// The code of `key` held that way (kNoCode when that form has none).
std::uint8_t code(const Key& key, Held held);

// The key with that make code; nullptr when the table has none.
const Key* key_with_make_code(std::uint8_t make_code);

// The main key that types `character` (letters in either case); nullptr when
// none does.
const Key* key_typing(char character);

// F1 .. F12 by number; nullptr outside 1..12.
const Key* function_key(int number);

// Whether the key read gives the value 0 and `code` for a key entry without
// a character whose scan code is `code`.
bool gives_key_value(std::uint8_t code);

// The key value of one key-buffer entry, a string of 0, 1 or 2 bytes;
// nothing for the entry that Ctrl+Break leaves (code 0, scan code 0), which
// is skipped. `enhanced` tells whether a 101-key keyboard is attached: its
// grey keys come with the character code 224 or 240.
std::optional<std::string> key_value(KeyEntry entry, bool enhanced);

// Keys the decoders name.
inline constexpr std::uint8_t kHomeMake = 71;
inline constexpr std::uint8_t kUpMake = 72;
inline constexpr std::uint8_t kPageUpMake = 73;
inline constexpr std::uint8_t kKeypadMinusMake = 74;
inline constexpr std::uint8_t kLeftMake = 75;
inline constexpr std::uint8_t kRightMake = 77;
inline constexpr std::uint8_t kKeypadPlusMake = 78;
inline constexpr std::uint8_t kEndMake = 79;
inline constexpr std::uint8_t kDownMake = 80;
inline constexpr std::uint8_t kPageDownMake = 81;
inline constexpr std::uint8_t kInsertMake = 82;
inline constexpr std::uint8_t kDeleteMake = 83;
inline constexpr std::uint8_t kTabMake = 15;
inline constexpr std::uint8_t kTwoMake = 3;
inline constexpr std::uint8_t kBackspaceMake = 14;
inline constexpr std::uint8_t kEnterMake = 28;
inline constexpr std::uint8_t kPrintScreenMake = 55;

// Whether `make_code` is a key of the cursor block and numeric keypad
// (Home .. Delete), whose grey twins share the codes.
constexpr bool in_cursor_block(std::uint16_t make_code) {
  return make_code >= kHomeMake && make_code <= kDeleteMake;
}

}  // namespace korvidal::host::pc_keys
