// The interactive terminal of a POSIX host as the PC text screen and
// keyboard.
//
// Screen: standard output when it is a terminal whose type takes control
// sequences (TERM set and not "dumb"). The scrolling area is the terminal's
// scroll region (rows 1 to H-1), every cell is written in light grey on
// black by explicit colour codes, and the cursor is hidden by the cursor
// visibility control. The size is the terminal's at start-up; the cursor is
// asked from the terminal with a cursor position request.
//
// Keyboard: see KeyboardMode. Keys stay in the terminal's own input queue
// until the key read takes them; only bytes that had to be read while
// looking for the cursor answer are held by the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/posix/keyboard_mode.h"
#include "host/terminal.h"

namespace korvidal::host::posix {

class PosixTerminal final : public Terminal {
 public:
  PosixTerminal() = default;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;
  ~PosixTerminal() override;

  void start() override;
  bool screen_addressable() override { return screen_fd_ >= 0; }
  ScreenGeometry geometry() override { return geometry_; }
  void put_char(int row, int column, std::uint8_t byte) override;
  void scroll_up(int top_row, int bottom_row) override;
  void hide_cursor() override;
  void place_cursor(int row, int column) override;
  void flush() override;
  void write_direct(std::string_view bytes) override;
  bool keyboard_present() override { return keyboard_.present(); }
  void wait_for_key_press() override;
  std::optional<KeyEntry> take_key() override;
  bool enhanced_keyboard() override { return false; }  // bytes 224 and 240 are characters
  void discard_typed_ahead() override;
  void wait_and_discard_one_key() override;
  void put_back() override;

 private:
  void learn_size();
  void learn_cursor();
  void begin_screen();
  void set_scroll_region(int top_row, int bottom_row);
  void move_cursor(int row, int column);
  int keyboard_bytes_queued();
  bool read_keyboard_byte();
  bool keyboard_readable_within(int milliseconds);
  void hand_back_held_keys();

  KeyboardMode keyboard_;
  int screen_fd_ = -1;  // -1: no addressable screen
  ScreenGeometry geometry_;
  std::string output_;  // bytes for the screen not yet written out
  std::vector<std::uint8_t> held_keys_;  // read from the keyboard, not yet taken
  bool started_ = false;
  bool screen_touched_ = false;
  bool colours_set_ = false;
  int region_top_ = 0;  // 0: the terminal's own scroll region
  int region_bottom_ = 0;
  int cursor_row_ = 0;  // where the terminal's cursor is; 0: not known
  int cursor_column_ = 0;
};

}  // namespace korvidal::host::posix
