// The one owner of what the program changes on its terminal: the
// keyboard's input modes, and the screen's scrolling area, colours and
// cursor.
//
// set_up() and put_back() are the pair every way in and out goes through.
// Start-up and continuing after a stop set up; the normal end, the
// destructor, a stop and every signal that ends the program put back (see
// terminal_signals.h). Both work on data prepared beforehand, with
// async-signal-safe calls only (write and tcsetattr), so that a signal
// handler may call them at any moment (set_up_now(), put_back_now()); the
// program's own calls hold signals off while they run, and each of the
// pair does only what is not done yet. There is one terminal per process,
// so there is one TerminalState.
#pragma once

#include <termios.h>

#include "host/posix/keyboard_mode.h"
#include "host/posix/terminal_sequences.h"

namespace korvidal::host::posix {

class TerminalState {
 public:
  TerminalState() = default;
  TerminalState(const TerminalState&) = delete;
  TerminalState& operator=(const TerminalState&) = delete;
  ~TerminalState();

  // The terminal found at start-up: the screen's descriptor (-1 for none)
  // and the keyboard. Changes nothing on the terminal.
  void take(int screen_fd, const KeyboardTerminal& keyboard);

  // The keyboard in raw input mode, and the screen as the program last set
  // it up (once it has been written to).
  void set_up();
  // The screen's scrolling area, colours and cursor and the keyboard's
  // input modes as they were found.
  void put_back();
  // put_back(), then the keyboard's own descriptor closed: the terminal is
  // no longer the program's.
  void release();

  // The program is about to write to the screen with `modes` in force: from
  // here on the screen is put back at the end, and set up this way again
  // after a put-back that the program outlives.
  void screen_modes(const sequences::ScreenModes& modes);

  // Whether the terminal said its cursor was hidden at start-up: the
  // put-back then leaves it hidden.
  void cursor_hidden_at_start(bool hidden);

  bool keyboard_raw() const;

  // How often the terminal has been set up again after a stop: the
  // terminal's cursor has moved meanwhile.
  static int set_ups_again();

  // For signal handlers: the same pair, on the terminal taken last.
  // set_up_again_now() sets everything up anew, whatever the terminal was
  // left in while the program was stopped, but only while the program is in
  // the terminal's foreground.
  static void set_up_now();
  static void set_up_again_now();
  static void put_back_now();
};

}  // namespace korvidal::host::posix
