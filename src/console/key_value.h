// What the key read makes of the key buffer: the key value, a string of 0,
// 1 or 2 bytes, from the front entry's character code and PC scan code.
#pragma once

#include <optional>
#include <string>

#include "host/keyboard.h"

namespace korvidal::console {

// The key value of one key-buffer entry; nothing for the entry that
// Ctrl+Break leaves (code 0, scan code 0), which is skipped. `enhanced`
// tells whether a 101-key keyboard is attached: its grey keys come with the
// character code 224 or 240.
std::optional<std::string> key_value(host::KeyEntry entry, bool enhanced);

// Takes entries from the front of the key buffer until one gives a key
// value; empty when the buffer is or becomes empty. Never waits.
std::string read_key_value(host::Keyboard& keyboard);

}  // namespace korvidal::console
