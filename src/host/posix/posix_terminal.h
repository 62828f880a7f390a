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
// Keyboard: see keyboard_mode.h for which terminal it is and its modes, and
// TerminalKeyBuffer for how its bytes become keys. process_terminal.h owns
// what the program changes on the terminal and tells what happens to it at
// every end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/keyboard.h"
#include "host/keys/terminal_key_buffer.h"
#include "host/posix/keyboard_mode.h"
#include "host/posix/terminal_sequences.h"
#include "host/screen.h"
#include "host/terminal_session.h"

namespace korvidal::host::posix {

class PosixTerminal final : public Screen, public Keyboard, public TerminalSession {
 public:
  PosixTerminal() = default;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  void start() override;
  // A terminal refuses a scroll region of one row: a screen of two rows
  // gets plain lines, as one of one row does.
  bool screen_addressable() override { return screen_fd_ >= 0 && geometry_.height >= 3; }
  ScreenGeometry geometry() override;
  void put_char(int row, int column, std::uint8_t byte) override;
  void scroll_up(int top_row, int bottom_row) override;
  void hide_cursor() override;
  void place_cursor(int row, int column) override;
  void flush() override;
  void write_direct(std::string_view bytes) override;
  bool keyboard_present() override { return keys_ != nullptr || terminal_lost_; }
  bool wait_for_key_press() override;
  std::optional<KeyEntry> take_key() override;
  bool enhanced_keyboard() override { return false; }  // bytes 224 and 240 are characters
  void discard_typed_ahead() override;
  void wait_and_discard_one_key() override;
  void show_notice(std::string_view line) override;
  void put_back() override;

 private:
  void learn_size();
  void learn_cursor();
  void learn_cursor_after_stop();
  void take_cursor_from(const keys::AnswersInTime& answers);
  void note_cursor_visibility();
  void begin_screen();
  void change_screen_modes(const sequences::ScreenModes& wanted);
  void move_cursor(int row, int column);

  int screen_fd_ = -1;  // -1: no addressable screen
  KeyboardTerminal keyboard_;
  // The process group can never have the terminal (no shell can continue
  // it): nothing goes to the screen, and the keyboard is gone.
  bool terminal_lost_ = false;
  std::unique_ptr<keys::TerminalByteSource> bytes_;
  std::unique_ptr<keys::TerminalKeyBuffer> keys_;
  ScreenGeometry geometry_;
  std::string output_;  // bytes for the screen not yet written out
  bool started_ = false;
  int cursor_row_ = 0;  // where the terminal's cursor is; 0: not known
  int cursor_column_ = 0;
  bool cursor_hidden_at_start_ = false;
};

}  // namespace korvidal::host::posix
