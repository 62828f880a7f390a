// Putting the terminal back when a signal ends the program.
//
// SIGTERM, SIGHUP and SIGQUIT end the program without its termination path.
// While armed, their handler puts the terminal back (TerminalState's
// put_back_now(), which uses only write and tcsetattr on data prepared
// before) and then lets the signal end the process with its default
// action. A signal that was ignored when the program started stays ignored.
#pragma once

namespace korvidal::host::posix {

class FatalSignalPutBack {
 public:
  static void arm();
  // Gives the signals their handlers from before arm().
  static void disarm();
};

}  // namespace korvidal::host::posix
