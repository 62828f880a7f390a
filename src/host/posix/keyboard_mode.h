// The terminal the keys come from, and its input modes.
//
// The keyboard is standard input when that is a terminal, otherwise the
// controlling terminal of the process; with neither there is no keyboard.
// While the program runs the keyboard is in raw input mode: no echo, no line
// editing, no signals from the interrupt and quit keys (Ctrl+C arrives as
// the byte 3), no carriage-return translation and no Ctrl+S/Ctrl+Q flow
// control. Output processing is left as it was found.
#pragma once

#include <termios.h>

namespace korvidal::host::posix {

class KeyboardMode {
 public:
  KeyboardMode() = default;
  KeyboardMode(const KeyboardMode&) = delete;
  KeyboardMode& operator=(const KeyboardMode&) = delete;
  ~KeyboardMode();

  // Finds the keyboard and learns its modes; does nothing when there is
  // none. enter_raw() then switches it to raw input mode.
  void find();
  void enter_raw();

  // Puts the modes found back; typed-ahead input stays queued.
  void restore_modes();
  // Lets go of the keyboard (closing it when find() opened it itself).
  void release();

  bool present() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool raw() const { return raw_; }
  const termios& modes_found() const { return found_; }

  // The terminal's erase character, -1 when it has none.
  int erase_character() const;

  // The terminal is gone (hang-up): no further key can come.
  void lost() {
    restore_modes();
    release();
  }

 private:
  int fd_ = -1;
  bool opened_ = false;  // fd_ is our own descriptor for the controlling terminal
  bool raw_ = false;
  termios found_{};
};

}  // namespace korvidal::host::posix
