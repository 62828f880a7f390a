#include "console/key_value.h"

namespace korvidal::console {
namespace {

// Scan codes of keys without a character that give a two-byte key value:
// Ctrl+2, Shift+Tab, Alt with a letter, F1 to F10, the cursor and editing
// keys, their Shift, Ctrl and Alt forms, Alt with a digit, F11 and F12.
bool accepted_scan_code(std::uint8_t code) {
  return code == 3 || (code >= 15 && code <= 25) || (code >= 30 && code <= 38) ||
         (code >= 44 && code <= 50) || (code >= 59 && code <= 68) ||
         (code >= 71 && code <= 73) || code == 75 || code == 77 || (code >= 79 && code <= 140);
}

}  // namespace

std::optional<std::string> key_value(host::KeyEntry entry, bool enhanced) {
  std::uint8_t c = entry.character;
  bool no_character = c == 0 || (enhanced && (c == 224 || c == 240));
  if (!no_character) {
    if (c == 253) return std::string();
    return std::string(1, static_cast<char>(c));
  }
  if (c == 0 && entry.scan_code == 0) return std::nullopt;  // left by Ctrl+Break
  if (!accepted_scan_code(entry.scan_code)) return std::string();
  return std::string{'\0', static_cast<char>(entry.scan_code)};
}

std::string read_key_value(host::Terminal& terminal) {
  while (std::optional<host::KeyEntry> entry = terminal.take_key()) {
    if (std::optional<std::string> value = key_value(*entry, terminal.enhanced_keyboard())) {
      return *value;
    }
  }
  return std::string();
}

}  // namespace korvidal::console
