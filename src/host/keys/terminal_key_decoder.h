// Turns the bytes a terminal sends for its keys into PC key-buffer entries.
//
// A terminal reports characters and escape sequences, not key-downs: one key
// can arrive as one byte (letters, Enter, Ctrl with a letter), as several
// bytes of one UTF-8 character, or as an escape sequence (arrows, function
// keys, Alt with a key). The decoder finds where the front key ends and what
// PC entry stands for it; the table of sequences is in the .cc file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "host/keyboard.h"

namespace korvidal::host::keys {

struct DecodedKey {
  std::size_t length = 0;  // bytes of pending input that make up the key
  KeyEntry entry;
  friend bool operator==(const DecodedKey&, const DecodedKey&) = default;
};

// `erase_character` is the terminal's erase byte (it gives 8, Backspace), or
// -1 when the terminal has none.
struct KeyDecoderSettings {
  int erase_character = 127;
};

// The front key of `pending` (which must not be empty). Returns nothing when
// the bytes so far are the start of a longer key and `more_may_come`: the
// caller then waits a moment for the rest. With `more_may_come` false a key
// is always returned: a lone Esc is the Esc key, and an unfinished sequence
// or character is taken whole as a key without a usable value.
std::optional<DecodedKey> decode_key(std::span<const std::uint8_t> pending, bool more_may_come,
                                     KeyDecoderSettings settings);

}  // namespace korvidal::host::keys
