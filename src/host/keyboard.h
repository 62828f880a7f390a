// The keyboard of the interactive terminal as a PC keyboard: the key-down
// notice (as a wait), a queue of pending key entries each with a character
// code and a PC scan code, and the two requests the exit prompt makes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvidal::host {

// One entry of the key buffer: a character code, 0 for a key without a
// character, and the PC scan code of the key.
struct KeyEntry {
  std::uint8_t character = 0;
  std::uint8_t scan_code = 0;
  friend bool operator==(const KeyEntry&, const KeyEntry&) = default;
};

// Scan code given to keys the terminal sends that have no PC scan code
// (unknown sequences): it lies outside every accepted range, so the key
// value of such an entry is empty.
inline constexpr std::uint8_t kNoScanCode = 0xFF;

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // False when there is no keyboard at all: waits then return at once.
  virtual bool keyboard_present() = 0;

  // Returns at the first key that arrives after the call began: true. Keys
  // already pending do not end it; nothing is taken. False when the keyboard
  // has gone away (the terminal hung up), before or during the wait: no key
  // can come any more.
  virtual bool wait_for_key_press() = 0;

  // Takes the front entry of the pending keys without waiting.
  virtual std::optional<KeyEntry> take_key() = 0;

  // Whether a 101-key keyboard is attached (the 224/240 prefix rule).
  virtual bool enhanced_keyboard() = 0;

  // Exit prompt: throws away every key typed so far, then waits for one key
  // without echo and throws it away too.
  virtual void discard_typed_ahead() = 0;
  virtual void wait_and_discard_one_key() = 0;

  // Writes `line`, its line end included, where the person at this
  // keyboard reads it although standard output goes elsewhere: on standard
  // error when that is the keyboard's own terminal, otherwise on that
  // terminal itself. Nothing when there is no keyboard to wait at.
  virtual void show_notice(std::string_view line) = 0;
};

}  // namespace korvidal::host
