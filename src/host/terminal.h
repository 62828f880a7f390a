// The interactive terminal as a PC-style text screen and keyboard.
//
// The screen side offers cells addressed by row and column (1-based), all
// written in light grey on black, a scroll of a block of rows, and a hidden
// cursor. The keyboard side offers the key-down notice (as a wait), a queue
// of pending key entries each with a character code and a PC scan code, and
// the two requests the exit prompt makes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvidal::host {

struct ScreenGeometry {
  int width = 80;
  int height = 25;
  int cursor_row = 1;     // 1..height
  int cursor_column = 1;  // 1..width
};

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

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Prepares the terminal once, before anything is shown: learns the size
  // and the cursor, and puts the keyboard into its raw input mode.
  virtual void start() = 0;

  // ---- screen ----

  // False when the screen takes no control sequences (no screen at all, or a
  // terminal type that knows none): lines then go out as plain bytes.
  virtual bool screen_addressable() = 0;

  // Size and cursor as found by start().
  virtual ScreenGeometry geometry() = 0;

  // Puts `byte` in light grey on black at row, column.
  virtual void put_char(int row, int column, std::uint8_t byte) = 0;

  // Moves rows top+1..bottom up by one; row `bottom` becomes blank in light
  // grey on black; the rows outside top..bottom do not move.
  virtual void scroll_up(int top_row, int bottom_row) = 0;

  virtual void hide_cursor() = 0;

  // Moves the visible cursor to row, column.
  virtual void place_cursor(int row, int column) = 0;

  // Every byte asked for so far is on the terminal when this returns.
  virtual void flush() = 0;

  // Writes `bytes` as the system's own console output does, not as a cell
  // of the screen above: at the terminal's cursor, scrolling the whole
  // screen when it reaches the bottom. The error reports and the exit prompt
  // go this way when the screen is where the lines go.
  virtual void write_direct(std::string_view bytes) = 0;

  // ---- keyboard ----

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

  // ---- end ----

  // Puts the terminal back as start() found it: scrolling over the whole
  // screen, colours reset, cursor shown where output stopped, input modes.
  // Safe to call more than once and without start().
  virtual void put_back() = 0;
};

}  // namespace korvidal::host
