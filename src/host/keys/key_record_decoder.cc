#include "host/keys/key_record_decoder.h"

#include "host/keys/pc_keys.h"

namespace korvidal::host::keys {
namespace {

using pc_keys::Held;

// Make codes of the digit row, 1 .. = (after 0 and -).
constexpr std::uint8_t kFirstDigitRowKey = 2;
constexpr std::uint8_t kLastDigitRowKey = 13;

bool any(std::uint32_t state, std::uint32_t bits) { return (state & bits) != 0; }

// The code of the key with make code `scan` held that way, when the table
// gives it one.
std::optional<std::uint8_t> table_code(std::uint16_t scan, Held held) {
  if (scan > 0xFF) return std::nullopt;
  const pc_keys::Key* key = pc_keys::key_with_make_code(static_cast<std::uint8_t>(scan));
  if (key == nullptr) return std::nullopt;
  std::uint8_t code = pc_keys::code(*key, held);
  if (code == pc_keys::kNoCode) return std::nullopt;
  return code;
}

// The code of F1 .. F12 held that way; nothing for every other key.
std::optional<std::uint8_t> function_key_code(std::uint16_t scan, Held held) {
  for (int number = 1; number <= 12; ++number) {
    if (pc_keys::function_key(number)->make_code == scan) return table_code(scan, held);
  }
  return std::nullopt;
}

KeyEntry without_character(std::uint16_t code) { return KeyEntry{0, static_cast<std::uint8_t>(code)}; }

bool makes_no_entry(std::uint16_t vk) {
  return is_modifier_or_lock_key(vk) || vk == virtual_key::kPause || vk == virtual_key::kApplications;
}

std::optional<KeyEntry> with_alt(const KeyRecordFields& r) {
  std::uint16_t scan = r.scan_code;
  bool grey = any(r.control_state, control_key::kEnhanced);
  if (auto code = function_key_code(scan, Held::kAlt)) return without_character(*code);
  if (scan >= kFirstDigitRowKey && scan <= kLastDigitRowKey)
    return without_character(*table_code(scan, Held::kAlt));
  if (scan == pc_keys::kTabMake) return without_character(*table_code(scan, Held::kAlt));
  if (pc_keys::in_cursor_block(scan)) {
    // Alt with the numeric keypad types a character code; the character
    // comes with the release of Alt. Its minus and plus keys, and the grey
    // keys, have codes of their own.
    bool keypad_sign = scan == pc_keys::kKeypadMinusMake || scan == pc_keys::kKeypadPlusMake;
    if (!grey && !keypad_sign) return std::nullopt;
    std::optional<std::uint8_t> code = table_code(scan, Held::kAlt);
    if (!code) return std::nullopt;
    return without_character(*code);
  }
  return without_character(scan);
}

std::optional<KeyEntry> with_ctrl(const KeyRecordFields& r) {
  std::uint16_t scan = r.scan_code;
  if (scan == pc_keys::kTwoMake) return without_character(*table_code(scan, Held::kCtrl));  // the NUL key
  if (r.virtual_key == virtual_key::kTab) return without_character(*table_code(pc_keys::kTabMake, Held::kCtrl));
  if (r.character != 0) return KeyEntry{r.character, static_cast<std::uint8_t>(scan)};
  if (auto code = function_key_code(scan, Held::kCtrl)) return without_character(*code);
  if (pc_keys::in_cursor_block(scan)) return without_character(*table_code(scan, Held::kCtrl));
  return without_character(scan);
}

std::optional<KeyEntry> with_shift_or_alone(const KeyRecordFields& r, bool shift) {
  std::uint16_t scan = r.scan_code;
  if (shift && r.virtual_key == virtual_key::kTab) {
    return without_character(*table_code(pc_keys::kTabMake, Held::kShift));
  }
  if (r.character != 0) return KeyEntry{r.character, static_cast<std::uint8_t>(scan)};
  if (auto code = function_key_code(scan, shift ? Held::kShift : Held::kNone)) return without_character(*code);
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
    case virtual_key::kRightWindows: return true;
    default: return vk >= virtual_key::kLeftShift && vk <= virtual_key::kRightAlt;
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
    if (ctrl && !alt) return without_character(*table_code(pc_keys::kPrintScreenMake, Held::kCtrl));
    return std::nullopt;
  }
  bool grey = any(r.control_state, control_key::kEnhanced);
  // A grey key without a character outside the cursor block is one of the
  // extra keys of newer keyboards (volume, browser ...): a PC knows none.
  if (grey && r.character == 0 && !pc_keys::in_cursor_block(r.scan_code)) return std::nullopt;

  bool shift = any(r.control_state, control_key::kShift);
  // Ctrl with Alt that types a character is AltGr on a national layout.
  if (alt && ctrl && r.character != 0) return KeyEntry{r.character, static_cast<std::uint8_t>(r.scan_code)};
  if (alt) return with_alt(r);
  if (ctrl) return with_ctrl(r);
  return with_shift_or_alone(r, shift);
}

}  // namespace korvidal::host::keys
