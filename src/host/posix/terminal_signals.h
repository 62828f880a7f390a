// The terminal put back at every end the program's own code does not see,
// and set up again when a stopped program goes on.
//
// While armed:
// - Every signal whose default action ends the process (SIGTERM, SIGHUP,
//   SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL,
//   SIGSYS, and the crash signals SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
//   SIGTRAP) puts the terminal back, then ends the process by the same
//   signal with its default action: the status is that of the signal, and a
//   crash still dumps core.
// - SIGTSTP, SIGTTIN and SIGTTOU put the terminal back and stop the process
//   by the same signal; SIGCONT sets the terminal up again (raw input, the
//   scrolling area, the colours, the hidden cursor) when the program is in
//   the foreground, and the program goes on where it was.
// - std::terminate puts the terminal back before it aborts.
// The handlers call TerminalState's set_up_again_now() and put_back_now(),
// which use only write and tcsetattr on data prepared before. A signal that
// was ignored when the program started stays ignored.
#pragma once

namespace korvidal::host::posix {

class TerminalSignals {
 public:
  static void arm();
  // Gives the signals, and std::terminate, their handlers from before arm().
  static void disarm();
};

}  // namespace korvidal::host::posix
