// The span in which the program has the interactive terminal: start() takes
// it before anything is shown, put_back() gives it back as it was found.
// The screen (screen.h) and the keyboard (keyboard.h) are used in between.
#pragma once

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
};

}  // namespace korvidal::host
