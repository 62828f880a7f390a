#include "console/key_value.h"

#include "host/keys/pc_keys.h"

namespace korvidal::console {

// A key without a character gives two bytes, 0 and its scan code, when the
// code is one the table of PC keys marks for the key read (Ctrl+2,
// Shift+Tab, Alt with a letter or a digit, the function keys, the cursor
// and editing keys and their Ctrl forms); any other code gives nothing.
std::optional<std::string> key_value(host::KeyEntry entry, bool enhanced) {
  std::uint8_t c = entry.character;
  bool no_character = c == 0 || (enhanced && (c == 224 || c == 240));
  if (!no_character) {
    if (c == 253) return std::string();
    return std::string(1, static_cast<char>(c));
  }
  if (c == 0 && entry.scan_code == 0) return std::nullopt;  // left by Ctrl+Break
  if (!host::pc_keys::gives_key_value(entry.scan_code)) return std::string();
  return std::string{'\0', static_cast<char>(entry.scan_code)};
}

std::string read_key_value(host::Keyboard& keyboard) {
  while (std::optional<host::KeyEntry> entry = keyboard.take_key()) {
    if (std::optional<std::string> value = key_value(*entry, keyboard.enhanced_keyboard())) {
      return *value;
    }
  }
  return std::string();
}

}  // namespace korvidal::console
