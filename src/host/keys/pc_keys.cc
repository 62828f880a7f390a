#include "host/keys/pc_keys.h"

#include <array>

namespace korvidal::host::pc_keys {
namespace {

using namespace valued;

constexpr std::uint8_t kAllForms = kPlain | kShift | kCtrl | kAlt;
constexpr std::uint8_t kNone = 0;

// A main key that types a character: only Alt gives it a code, the make
// code itself (the digit row excepted, below).
constexpr Key main_key(std::string_view name, std::uint8_t make, char character, std::uint8_t valued) {
  return Key{name, make, character, Forms{kNoCode, kNoCode, kNoCode, make}, valued};
}

// A key of the digit row: Alt gives the make code plus 118 (Alt+1 120 ..
// Alt+= 131).
constexpr Key digit_row_key(std::string_view name, std::uint8_t make, char character) {
  return Key{name, make, character, Forms{kNoCode, kNoCode, kNoCode, static_cast<std::uint8_t>(make + 118)}, kAlt};
}

// F1 .. F10 follow on from 59 alone, 84 with Shift, 94 with Ctrl, 104 with
// Alt; F11 and F12 came later and have codes of their own.
constexpr Key function(std::string_view name, std::uint8_t make, std::uint8_t plain, std::uint8_t shift,
                       std::uint8_t ctrl, std::uint8_t alt) {
  return Key{name, make, 0, Forms{plain, shift, ctrl, alt}, kAllForms};
}

// A key of the cursor block: alone and with Shift its make code; with Alt
// (a grey key only) the make code plus 80.
constexpr Key cursor(std::string_view name, std::uint8_t make, std::uint8_t ctrl, std::uint8_t valued) {
  return Key{name, make, 0, Forms{make, make, ctrl, static_cast<std::uint8_t>(make + 80)}, valued};
}

constexpr std::uint8_t kCursorValued = kPlain | kShift;
constexpr std::uint8_t kCursorAndCtrlValued = kPlain | kShift | kCtrl;

constexpr std::array kKeys{
    // The digit row; Ctrl+2 is the NUL key, code 3.
    digit_row_key("1", 2, '1'),
    Key{"2", kTwoMake, '2', Forms{kNoCode, kNoCode, kTwoMake, 121}, kCtrl | kAlt},
    digit_row_key("3", 4, '3'),
    digit_row_key("4", 5, '4'),
    digit_row_key("5", 6, '5'),
    digit_row_key("6", 7, '6'),
    digit_row_key("7", 8, '7'),
    digit_row_key("8", 9, '8'),
    digit_row_key("9", 10, '9'),
    digit_row_key("0", 11, '0'),
    digit_row_key("-", 12, '-'),
    digit_row_key("=", 13, '='),
    main_key("Backspace", kBackspaceMake, 0, kNone),
    // Tab alone types the character 9; Shift+Tab is the back-tab code.
    Key{"Tab", kTabMake, '\t', Forms{kNoCode, kTabMake, 148, 165}, kShift},
    main_key("Q", 16, 'q', kAlt),
    main_key("W", 17, 'w', kAlt),
    main_key("E", 18, 'e', kAlt),
    main_key("R", 19, 'r', kAlt),
    main_key("T", 20, 't', kAlt),
    main_key("Y", 21, 'y', kAlt),
    main_key("U", 22, 'u', kAlt),
    main_key("I", 23, 'i', kAlt),
    main_key("O", 24, 'o', kAlt),
    main_key("P", 25, 'p', kAlt),
    main_key("[", 26, '[', kNone),
    main_key("]", 27, ']', kNone),
    main_key("Enter", kEnterMake, '\r', kNone),
    main_key("A", 30, 'a', kAlt),
    main_key("S", 31, 's', kAlt),
    main_key("D", 32, 'd', kAlt),
    main_key("F", 33, 'f', kAlt),
    main_key("G", 34, 'g', kAlt),
    main_key("H", 35, 'h', kAlt),
    main_key("J", 36, 'j', kAlt),
    main_key("K", 37, 'k', kAlt),
    main_key("L", 38, 'l', kAlt),
    main_key(";", 39, ';', kNone),
    main_key("'", 40, '\'', kNone),
    main_key("`", 41, '`', kNone),
    main_key("\\", 43, '\\', kNone),
    main_key("Z", 44, 'z', kAlt),
    main_key("X", 45, 'x', kAlt),
    main_key("C", 46, 'c', kAlt),
    main_key("V", 47, 'v', kAlt),
    main_key("B", 48, 'b', kAlt),
    main_key("N", 49, 'n', kAlt),
    main_key("M", 50, 'm', kAlt),
    main_key(",", 51, ',', kNone),
    main_key(".", 52, '.', kNone),
    main_key("/", 53, '/', kNone),
    // Print Screen alone is the system's key; only Ctrl gives it a code.
    Key{"Print Screen", kPrintScreenMake, 0, Forms{kNoCode, kNoCode, 114, kNoCode}, kCtrl},
    function("F1", 59, 59, 84, 94, 104),
    function("F2", 60, 60, 85, 95, 105),
    function("F3", 61, 61, 86, 96, 106),
    function("F4", 62, 62, 87, 97, 107),
    function("F5", 63, 63, 88, 98, 108),
    function("F6", 64, 64, 89, 99, 109),
    function("F7", 65, 65, 90, 100, 110),
    function("F8", 66, 66, 91, 101, 111),
    function("F9", 67, 67, 92, 102, 112),
    function("F10", 68, 68, 93, 103, 113),
    cursor("Home", kHomeMake, 119, kCursorAndCtrlValued),
    cursor("Up", kUpMake, 141, kCursorValued),
    cursor("Page Up", kPageUpMake, 132, kCursorAndCtrlValued),
    // The keypad's minus and plus type their characters (they are not main
    // keys); with Alt they give their make codes, with Ctrl codes of their own.
    Key{"keypad -", kKeypadMinusMake, 0, Forms{kNoCode, kNoCode, 142, kKeypadMinusMake}, kNone},
    cursor("Left", kLeftMake, 115, kCursorAndCtrlValued),
    Key{"keypad 5", 76, 0, Forms{kNoCode, kNoCode, 143, kNoCode}, kNone},
    cursor("Right", kRightMake, 116, kCursorAndCtrlValued),
    Key{"keypad +", kKeypadPlusMake, 0, Forms{kNoCode, kNoCode, 144, kKeypadPlusMake}, kNone},
    cursor("End", kEndMake, 117, kCursorAndCtrlValued),
    cursor("Down", kDownMake, 145, kCursorValued),
    cursor("Page Down", kPageDownMake, 118, kCursorAndCtrlValued),
    cursor("Insert", kInsertMake, 146, kCursorValued),
    cursor("Delete", kDeleteMake, 147, kCursorValued),
    function("F11", 87, 133, 135, 137, 139),
    function("F12", 88, 134, 136, 138, 140),
};

constexpr std::uint8_t valued_bit(Held held) {
  switch (held) {
    case Held::kNone: return kPlain;
    case Held::kShift: return kShift;
    case Held::kCtrl: return kCtrl;
    case Held::kAlt: return kAlt;
  }
  return 0;
}

constexpr std::array<Held, 4> kAllHeld{Held::kNone, Held::kShift, Held::kCtrl, Held::kAlt};

}  // namespace

std::span<const Key> keys() { return kKeys; }

std::uint8_t code(const Key& key, Held held) {
  switch (held) {
    case Held::kNone: return key.forms.plain;
    case Held::kShift: return key.forms.shift;
    case Held::kCtrl: return key.forms.ctrl;
    case Held::kAlt: return key.forms.alt;
  }
  return kNoCode;
}

const Key* key_with_make_code(std::uint8_t make_code) {
  for (const Key& key : kKeys) {
    if (key.make_code == make_code) return &key;
  }
  return nullptr;
}

const Key* key_typing(char character) {
  if (character == 0) return nullptr;
  if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
  for (const Key& key : kKeys) {
    if (key.character == character) return &key;
  }
  return nullptr;
}

const Key* function_key(int number) {
  static constexpr std::array<std::uint8_t, 12> kMakeCodes{59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88};
  if (number < 1 || number > 12) return nullptr;
  return key_with_make_code(kMakeCodes[static_cast<std::size_t>(number - 1)]);
}

bool gives_key_value(std::uint8_t scan_code) {
  if (scan_code == kNoCode) return false;
  for (const Key& key : kKeys) {
    for (Held held : kAllHeld) {
      if ((key.valued_forms & valued_bit(held)) != 0 && code(key, held) == scan_code) return true;
    }
  }
  return false;
}

// A key without a character gives two bytes, 0 and its scan code, when the
// code is one the table of PC keys marks for the key read (Ctrl+2,
// Shift+Tab, Alt with a letter or a digit, the function keys, the cursor
// and editing keys and their Ctrl forms); any other code gives nothing.
std::optional<std::string> key_value(KeyEntry entry, bool enhanced) {
  std::uint8_t c = entry.character;
  bool no_character = c == 0 || (enhanced && (c == 224 || c == 240));
  if (!no_character) {
    if (c == 253) return std::string();
    return std::string(1, static_cast<char>(c));
  }
  if (c == 0 && entry.scan_code == 0) return std::nullopt;  // left by Ctrl+Break
  if (!gives_key_value(entry.scan_code)) return std::string();
  return std::string{'\0', static_cast<char>(entry.scan_code)};
}

}  // namespace korvidal::host::pc_keys
