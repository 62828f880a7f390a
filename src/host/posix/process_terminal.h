// The terminal of the process: the one owner of everything the program
// changes on its terminal and of the signal dispositions that guard it.
// There is one terminal per process, so there is one ProcessTerminal,
// `process_terminal`, openly process-wide: the signal handlers reach it as
// the program's own code does. It holds the keyboard's input modes found
// when the program took the terminal and the raw ones it runs in, the one
// value of the screen's modes (scrolling area, colours, hidden cursor), the
// prepared set-up and put-back bytes, and the table of signal dispositions.
//
// set_up() and put_back() are the one symmetric pair. Both work on the
// prepared data with async-signal-safe calls only (write, tcsetattr,
// tcgetattr, tcgetpgrp, sigprocmask), and each does only what is not yet
// in force, so that a signal handler may call them at any moment. set_up()
// works only in the terminal's foreground; put_back() works in the
// background too, with SIGTTOU held off so that its write and change of
// modes go through, but there puts the input modes back only while they are
// still the raw ones: a shell that has taken the terminal keeps the modes it
// set. What a handler may touch is in the types of the members
// (signal_handler_state.h): it sets and tests SignalFlag values, and reads
// HeldOff values and the prepared bytes, which the program's own code can
// change only with the signals held off.
//
// What happens to the terminal at every end:
// - The normal end and every run-time error: the termination path calls
//   PosixTerminal::put_back() once, which gives unread keys back to the
//   terminal and calls release(): put_back(), and the terminal is no longer
//   the program's, so that a later stop or continue leaves it alone. In the
//   background the held keys are not typed back (the shell has had the
//   terminal), and the rest is put back as in the foreground. The
//   dispositions go back to those found at start-up with
//   give_back_signals(), last of all.
// - A signal whose default action ends the process (SIGTERM, SIGHUP,
//   SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS,
//   where the system has them SIGPOLL, SIGEMT (macOS), SIGSTKFLT and SIGPWR
//   (Linux), and the crash signals SIGSEGV, SIGBUS, SIGFPE, SIGILL,
//   SIGABRT, SIGTRAP): the keys read and not taken (keys_held()) go back
//   into the keyboard's input queue, in front of the keys typed after them,
//   while echo is still off; then put_back(), and the process ends by the
//   same signal with its default action, so the status is that of the
//   signal and a crash still dumps core. The handlers run on a stack of
//   their own, for a crash by stack overflow.
// - std::terminate: the held keys back, put_back(), then the handler that
//   was there before, then abort.
// - A stop (SIGTSTP, SIGTTIN, SIGTTOU): put_back(), then the process stops
//   by the same signal; the held keys stay the program's. Every continue
//   (SIGCONT) makes the whole set-up due again, since the shell may have
//   had the screen and the modes meanwhile: in the terminal's foreground it
//   is made at once, and the cursor position marked unknown. In the
//   background the continue puts back what a SIGSTOP left of the set-up;
//   the program then leaves the terminal alone until it needs it, stops as
//   a job does until it is in the foreground again, and makes the set-up
//   there before its next write or key read (wait_for_foreground()). That
//   also covers `fg` of a job that runs, which brings no signal. Where the
//   system throws the stop away (a process group that no shell can
//   continue), the program goes on at once, with the terminal set up
//   again.
// - The interrupt key never stops the program (SIGINT ignored); a closed
//   pipe on standard output loses bytes instead of killing it (SIGPIPE
//   ignored); a file-size limit is a full disk, the write coming back short
//   (SIGXFSZ ignored).
// - SIGKILL and SIGSTOP cannot be caught: the terminal stays as the
//   program had it (after SIGSTOP the continue sets it up anew, or puts it
//   back in the background), and SIGKILL loses the keys the program had
//   read and not taken.
// A signal that was ignored when the program started stays ignored.
//
// Before the program takes the terminal it waits until its process group
// is the terminal's foreground group: a run started in the background
// sends nothing, reads and changes no mode until the shell gives it the
// terminal. Where no shell ever can (an orphaned process group, whose stop
// the system throws away), the program takes the normal end as when the
// keyboard has gone away: nothing is converted.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "host/posix/keys_put_back.h"
#include "host/posix/signal_handler_state.h"
#include "host/posix/terminal_sequences.h"

namespace korvidal::host::posix {

// Whether the process group is the foreground group of terminal `fd`, or
// the terminal has no foreground group of the process's session to be in.
bool in_foreground_of(int fd);

class ProcessTerminal {
 public:
  constexpr ProcessTerminal() = default;
  ProcessTerminal(const ProcessTerminal&) = delete;
  ProcessTerminal& operator=(const ProcessTerminal&) = delete;

  // ---- the signal dispositions, from start-up to the very end ----

  void take_over_signals();
  void give_back_signals();

  // ---- the terminal ----

  // Returns once the process group is the foreground group of terminal
  // `fd`, stopping the group by `stop_signal` (SIGTTOU before output or a
  // change of modes, SIGTTIN before input) for as long as it is not, with
  // the terminal set up again when a continue made that due: true.
  // False when the stop is thrown away, so that no shell can ever give the
  // program the terminal. A terminal that is not the process's controlling
  // terminal has no foreground group to wait for: true at once.
  bool wait_for_foreground(int fd, int stop_signal);

  // Takes the terminal, in the foreground: the screen's descriptor (-1 for
  // none) and the keyboard's (-1 for none). Learns the keyboard's modes and
  // puts it into raw input mode; writes nothing to the screen. False when
  // the keyboard's modes cannot be read: it is no keyboard then.
  bool take(int screen_fd, int keyboard_fd);

  bool keyboard_raw() const { return keyboard_raw_ != 0; }
  // The keyboard's modes as found by take().
  const termios& found_modes() const { return found_; }

  // The screen's modes as the bytes the program has asked for leave it.
  const sequences::ScreenModes& screen_modes() const { return modes_; }

  // The one place where the screen's modes change: returns the bytes that
  // make the change, for the caller to write; from here on a put-back
  // undoes them and a set-up after a stop makes them again.
  std::string change_screen_modes(const sequences::ScreenModes& wanted);

  // Whether the terminal said its cursor was hidden at start-up: the
  // put-back then leaves it hidden.
  void cursor_hidden_at_start(bool hidden);

  // False once after each set-up that moved the cursor behind the
  // program's back (after a stop, when the shell has had the screen): the
  // next line asks where the cursor is now.
  bool cursor_position_known() { return cursor_known_.test_and_set(); }

  // The pair. set_up() puts the keyboard into raw input mode and the screen
  // into the modes the program last asked for, when that is not in force
  // and the program is in the terminal's foreground; put_back() puts both
  // back as found, when the program changed them, from the background too:
  // there the input modes go back only while they are still the raw ones,
  // so that a shell that has taken the terminal over keeps its own.
  void set_up();
  void put_back();

  // At the normal end: put_back(), and the terminal is no longer the
  // program's.
  void release();

  // The keys read from the keyboard and not yet taken, after every change,
  // for an end by a signal to type back; as many as a terminal's input
  // queue holds, the rest is lost there.
  void keys_held(std::span<const std::uint8_t> bytes);

  // What the signal handlers do (see the top of this file).
  void end_by_signal(int signal_number);
  void stop_by_signal(int signal_number);
  void continued();
  [[noreturn]] void terminate_after_put_back();

  static constexpr std::size_t kDispositions = 32;

 private:
  // A sequence kept ready for a signal handler.
  struct PreparedBytes {
    std::array<char, 128> bytes{};
    std::size_t length = 0;
    void set(std::string_view from, const SignalsHeldOff&);
    std::string_view view() const { return {bytes.data(), length}; }
  };

  struct SavedDisposition {
    int signal_number = 0;
    struct sigaction previous {};
    bool installed = false;
  };

  bool in_foreground() const;
  bool modes_still_raw() const;
  void type_held_keys_back();

  static constexpr std::size_t kHeldKeysRoom = kInputQueueRoom;
  struct HeldKeys {
    std::array<std::uint8_t, kHeldKeysRoom> bytes{};
    std::size_t length = 0;
  };

  // The terminal: what the handlers read, the program's own screen modes,
  // and the flags both set.
  HeldOff<int> screen_fd_{-1};
  HeldOff<int> keyboard_fd_{-1};
  HeldOff<termios> found_;
  HeldOff<termios> raw_;
  sequences::ScreenModes modes_{};
  PreparedBytes screen_set_up_;  // changed through set(), which asks for the signals held off
  PreparedBytes screen_put_back_;
  HeldOff<HeldKeys> held_keys_;
  SignalFlag taken_;          // from take() to release()
  SignalFlag screen_in_use_;  // the program has changed the screen's modes
  SignalFlag screen_set_;     // the screen is as the program set it up
  SignalFlag keyboard_raw_;
  SignalFlag continued_;   // a SIGCONT came
  SignalFlag set_up_due_;  // continued: the whole set-up is made again in the foreground
  SignalFlag cursor_known_;

  // The signal dispositions found at start-up.
  std::array<SavedDisposition, kDispositions> saved_{};
  std::size_t saved_count_ = 0;
  std::terminate_handler previous_terminate_ = nullptr;
  bool signals_taken_ = false;
};

extern ProcessTerminal process_terminal;

}  // namespace korvidal::host::posix
