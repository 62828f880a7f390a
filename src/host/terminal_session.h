// The span in which the program has the interactive terminal: start() takes
// it before anything is shown, put_back() gives it back as it was found.
// The screen (screen.h) and the keyboard (keyboard.h) are used in between.
#pragma once

#include <string_view>

namespace korvidal::host {

class TerminalSession {
 public:
  virtual ~TerminalSession() = default;

  // Prepares the terminal once, before anything is shown: learns the size
  // and the cursor, and puts the keyboard into its raw input mode.
  virtual void start() = 0;

  // Puts the terminal back as start() found it: scrolling over the whole
  // screen, colours reset, cursor shown where output stopped, input modes.
  // Called once, at the end; does nothing when start() was not called.
  virtual void put_back() = 0;

  // After put_back(), last of all: when the terminal is a window of the
  // program's own that closes the moment the program ends (a Windows
  // console that Explorer opened for it), shows `text` at the cursor and
  // keeps the window until the next key goes down, by the rule of the key
  // wait, and takes that key. A terminal that outlives the program, as every
  // POSIX terminal does, is left alone.
  virtual void hold_own_window(std::string_view text) { static_cast<void>(text); }
};

}  // namespace korvidal::host
