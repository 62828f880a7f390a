#include "host/windows/key_record_decoder.h"

namespace korvidal::host::windows {
namespace {

// Make codes of the keys whose PC scan code changes with the modifiers.
constexpr std::uint8_t kTwoKey = 3;
constexpr std::uint8_t kFirstDigitRowKey = 2;   // 1
constexpr std::uint8_t kLastDigitRowKey = 13;   // = (after 0 and -)
constexpr std::uint8_t kTabKey = 15;
constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kF11 = 87;
constexpr std::uint8_t kF12 = 88;
constexpr std::uint8_t kHomeKey = 71;   // first key of the cursor block and keypad
constexpr std::uint8_t kDeleteKey = 83; // last one
constexpr std::uint8_t kKeypadMinus = 74;
constexpr std::uint8_t kKeypadPlus = 78;

// The codes a PC gives for Ctrl with a key of the cursor block, indexed by
// make code minus that of Home: Home Up PgUp - Left 5 Right + End Down PgDn
// Ins Del.
constexpr std::uint8_t kCtrlCursorCodes[] = {119, 141, 132, 142, 115, 143, 116,
                                             144, 117, 145, 118, 146, 147};
constexpr std::uint8_t kCtrlTabCode = 148;
constexpr std::uint8_t kAltTabCode = 165;
constexpr std::uint8_t kCtrlPrintScreenCode = 114;
// Alt with a grey cursor key: the make code plus this.
constexpr std::uint8_t kAltCursorOffset = 80;
// Alt with a key of the digit row (1 .. 0, -, =): the make code plus this.
constexpr std::uint8_t kAltDigitRowOffset = 118;

struct FunctionKeyCodes {
  std::uint8_t f1;   // F1 .. F10 follow on from here
  std::uint8_t f11;  // F12 is one more
};
constexpr FunctionKeyCodes kPlainFunctionKeys{59, 133};
constexpr FunctionKeyCodes kShiftFunctionKeys{84, 135};
constexpr FunctionKeyCodes kCtrlFunctionKeys{94, 137};
constexpr FunctionKeyCodes kAltFunctionKeys{104, 139};

bool any(std::uint32_t state, std::uint32_t bits) { return (state & bits) != 0; }

bool in_cursor_block(std::uint16_t scan) { return scan >= kHomeKey && scan <= kDeleteKey; }

std::optional<std::uint8_t> function_key_code(std::uint16_t scan, FunctionKeyCodes codes) {
  if (scan >= kF1 && scan <= kF10) return static_cast<std::uint8_t>(codes.f1 + (scan - kF1));
  if (scan == kF11 || scan == kF12) return static_cast<std::uint8_t>(codes.f11 + (scan - kF11));
  return std::nullopt;
}

KeyEntry without_character(std::uint16_t code) { return KeyEntry{0, static_cast<std::uint8_t>(code)}; }

bool makes_no_entry(std::uint16_t vk) {
  return is_modifier_or_lock_key(vk) || vk == virtual_key::kPause || vk == virtual_key::kApplications;
}

std::optional<KeyEntry> with_alt(const KeyRecordFields& r) {
  std::uint16_t scan = r.scan_code;
  bool grey = any(r.control_state, control_key::kEnhanced);
  if (auto code = function_key_code(scan, kAltFunctionKeys)) return without_character(*code);
  if (scan >= kFirstDigitRowKey && scan <= kLastDigitRowKey) return without_character(scan + kAltDigitRowOffset);
  if (scan == kTabKey) return without_character(kAltTabCode);
  if (in_cursor_block(scan)) {
    if (grey) return without_character(scan + kAltCursorOffset);
    // Alt with the numeric keypad types a character code; the character
    // comes with the release of Alt.
    if (scan != kKeypadMinus && scan != kKeypadPlus) return std::nullopt;
  }
  return without_character(scan);
}

std::optional<KeyEntry> with_ctrl(const KeyRecordFields& r) {
  std::uint16_t scan = r.scan_code;
  if (scan == kTwoKey) return without_character(scan);  // Ctrl+2: the NUL key
  if (r.virtual_key == virtual_key::kTab) return without_character(kCtrlTabCode);
  if (r.character != 0) return KeyEntry{r.character, static_cast<std::uint8_t>(scan)};
  if (auto code = function_key_code(scan, kCtrlFunctionKeys)) return without_character(*code);
  if (in_cursor_block(scan)) return without_character(kCtrlCursorCodes[scan - kHomeKey]);
  return without_character(scan);
}

std::optional<KeyEntry> with_shift_or_alone(const KeyRecordFields& r, bool shift) {
  std::uint16_t scan = r.scan_code;
  if (shift && r.virtual_key == virtual_key::kTab) return without_character(kTabKey);
  if (r.character != 0) return KeyEntry{r.character, static_cast<std::uint8_t>(scan)};
  if (auto code = function_key_code(scan, shift ? kShiftFunctionKeys : kPlainFunctionKeys)) {
    return without_character(*code);
  }
  return without_character(scan);
}

}  // namespace

bool ends_key_wait(const KeyRecordFields& record) { return record.key_down; }

bool is_modifier_or_lock_key(std::uint16_t vk) {
  switch (vk) {
    case virtual_key::kShift:
    case virtual_key::kControl:
    case virtual_key::kAlt:
    case virtual_key::kCapsLock:
    case virtual_key::kNumLock:
    case virtual_key::kScrollLock:
    case virtual_key::kLeftWindows:
    case virtual_key::kRightWindows:
      return true;
    default:
      return vk >= virtual_key::kLeftShift && vk <= virtual_key::kRightAlt;
  }
}

std::optional<KeyEntry> key_entry(const KeyRecordFields& r) {
  bool alt = any(r.control_state, control_key::kLeftAlt | control_key::kRightAlt);
  if (!r.key_down) {
    // A character code typed with Alt on the numeric keypad arrives with the
    // release of Alt.
    bool alt_key = r.virtual_key == virtual_key::kAlt;
    if (alt_key && r.character != 0) return KeyEntry{r.character, 0};
    return std::nullopt;
  }
  if (r.virtual_key == virtual_key::kCancel) return KeyEntry{0, 0};  // what Ctrl+Break leaves
  if (makes_no_entry(r.virtual_key)) return std::nullopt;
  bool ctrl = any(r.control_state, control_key::kLeftCtrl | control_key::kRightCtrl);
  // Print Screen alone is the system's own key; with Ctrl it makes an entry.
  if (r.virtual_key == virtual_key::kPrintScreen) {
    if (ctrl && !alt) return without_character(kCtrlPrintScreenCode);
    return std::nullopt;
  }
  bool grey = any(r.control_state, control_key::kEnhanced);
  // A grey key without a character outside the cursor block is one of the
  // extra keys of newer keyboards (volume, browser ...): a PC knows none.
  if (grey && r.character == 0 && !in_cursor_block(r.scan_code)) return std::nullopt;

  bool shift = any(r.control_state, control_key::kShift);
  // Ctrl with Alt that types a character is AltGr on a national layout.
  if (alt && ctrl && r.character != 0) return KeyEntry{r.character, static_cast<std::uint8_t>(r.scan_code)};
  if (alt) return with_alt(r);
  if (ctrl) return with_ctrl(r);
  return with_shift_or_alone(r, shift);
}

}  // namespace korvidal::host::windows
