// Putting the terminal back when a signal ends the program.
//
// SIGTERM, SIGHUP and SIGQUIT end the program without its termination path.
// While armed, their handler writes the bytes that put the screen back (once
// the screen has been written to), restores the keyboard's input modes, and
// then lets the signal end the process with its default action. The handler
// uses only write, tcsetattr, sigaction and raise on data prepared before.
// A signal that was ignored when the program started stays ignored.
#pragma once

#include <termios.h>

#include <string_view>

namespace korvidal::host::posix {

class FatalSignalPutBack {
 public:
  // `screen_bytes` (at most 63 bytes) go to `screen_fd` once
  // screen_touched() has been called; `keyboard_modes` go back to
  // `keyboard_fd` when it is not -1.
  static void arm(int screen_fd, std::string_view screen_bytes, int keyboard_fd,
                  const termios& keyboard_modes);
  static void screen_touched();
  // Gives the signals their handlers from before arm().
  static void disarm();
};

}  // namespace korvidal::host::posix
