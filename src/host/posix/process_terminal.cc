#include "host/posix/process_terminal.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/posix/interrupted_calls.h"
#include "host/posix/keyboard_mode.h"
#include "host/posix/keys_put_back.h"

namespace korvidal::host::posix {

constinit ProcessTerminal process_terminal;

namespace {

enum class Role { kEnd, kStop, kContinue, kIgnore };

struct Disposition {
  int signal_number;
  Role role;
};

// The one table of what the program does on each signal (see the header).
constexpr Disposition kTable[] = {
    // The signals whose default action ends the process.
    {SIGTERM, Role::kEnd},
    {SIGHUP, Role::kEnd},
    {SIGQUIT, Role::kEnd},
    {SIGUSR1, Role::kEnd},
    {SIGUSR2, Role::kEnd},
    {SIGALRM, Role::kEnd},
    {SIGVTALRM, Role::kEnd},
    {SIGPROF, Role::kEnd},
    {SIGXCPU, Role::kEnd},
    {SIGSYS, Role::kEnd},
#ifdef SIGPOLL  // not on every system (macOS has it only in a strict POSIX mode)
    {SIGPOLL, Role::kEnd},
#endif
#ifdef SIGEMT  // macOS and the BSDs, in place of SIGPOLL
    {SIGEMT, Role::kEnd},
#endif
#ifdef SIGSTKFLT  // Linux
    {SIGSTKFLT, Role::kEnd},
#endif
#ifdef SIGPWR  // Linux
    {SIGPWR, Role::kEnd},
#endif
    {SIGSEGV, Role::kEnd},
    {SIGBUS, Role::kEnd},
    {SIGFPE, Role::kEnd},
    {SIGILL, Role::kEnd},
    {SIGABRT, Role::kEnd},
    {SIGTRAP, Role::kEnd},
    // The stops and the continue.
    {SIGTSTP, Role::kStop},
    {SIGTTIN, Role::kStop},
    {SIGTTOU, Role::kStop},
    {SIGCONT, Role::kContinue},
    // The interrupt key, a closed pipe, a file-size limit.
    {SIGINT, Role::kIgnore},
    {SIGPIPE, Role::kIgnore},
    {SIGXFSZ, Role::kIgnore},
};

// ---- the handlers ----

alignas(16) std::array<char, 64 * 1024> alternate_stack;

void use_alternate_stack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t ours{};
  ours.ss_sp = alternate_stack.data();
  ours.ss_size = alternate_stack.size();
  ::sigaltstack(&ours, nullptr);
}

void with_default_action(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
}

void end_by(int signal_number) { process_terminal.end_by_signal(signal_number); }
void stop_by(int signal_number) { process_terminal.stop_by_signal(signal_number); }
void continue_after_stop(int) { process_terminal.continued(); }
void put_back_then_terminate() { process_terminal.terminate_after_put_back(); }

// Every handler holds the ending and stopping signals off while it runs, so
// that no two of them change the terminal at once; SIGCONT stays free, for
// it ends a stop inside a stopping handler.
sigset_t ending_and_stopping_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const Disposition& entry : kTable) {
    if (entry.role == Role::kEnd || entry.role == Role::kStop) sigaddset(&set, entry.signal_number);
  }
  return set;
}

// The action for `role`; its handler holds off `held_off`, the set above,
// which a caller setting many actions works out once.
struct sigaction action_for(Role role, const sigset_t& held_off) {
  struct sigaction action {};
  action.sa_mask = held_off;
  switch (role) {
    case Role::kEnd:
      action.sa_handler = end_by;
      action.sa_flags = SA_ONSTACK;
      break;
    case Role::kStop:
      // Stops and continues come back in the middle of the program's work:
      // calls they interrupt are restarted where the system can.
      action.sa_handler = stop_by;
      action.sa_flags = SA_RESTART;
      break;
    case Role::kContinue:
      action.sa_handler = continue_after_stop;
      action.sa_flags = SA_RESTART;
      break;
    case Role::kIgnore:
      action.sa_handler = SIG_IGN;
      sigemptyset(&action.sa_mask);
      break;
  }
  return action;
}

}  // namespace

// ---- the signal dispositions ----

void ProcessTerminal::take_over_signals() {
  if (signals_taken_) return;
  use_alternate_stack();
  saved_count_ = 0;
  const sigset_t held_off = ending_and_stopping_signals();
  for (const Disposition& entry : kTable) {
    SavedDisposition& saved = saved_[saved_count_++];
    saved.signal_number = entry.signal_number;
    saved.installed = false;
    if (::sigaction(entry.signal_number, nullptr, &saved.previous) != 0) continue;
    // nohup and the like: an ignored signal stays ignored. A continue is
    // always seen, for a stop that ended must be told from one thrown away.
    if (saved.previous.sa_handler == SIG_IGN && entry.role != Role::kContinue) continue;
    struct sigaction action = action_for(entry.role, held_off);
    saved.installed = ::sigaction(entry.signal_number, &action, nullptr) == 0;
  }
  previous_terminate_ = std::set_terminate(put_back_then_terminate);
  signals_taken_ = true;
}

void ProcessTerminal::give_back_signals() {
  if (!signals_taken_) return;
  for (std::size_t i = saved_count_; i > 0; --i) {
    SavedDisposition& saved = saved_[i - 1];
    if (saved.installed) ::sigaction(saved.signal_number, &saved.previous, nullptr);
    saved.installed = false;
  }
  std::set_terminate(previous_terminate_);
  previous_terminate_ = nullptr;
  signals_taken_ = false;
}

static_assert(std::size(kTable) <= ProcessTerminal::kDispositions);

// ---- the handlers ----

void ProcessTerminal::end_by_signal(int signal_number) {
  type_held_keys_back();
  put_back();
  with_default_action(signal_number);
  // Blocked while this handler runs: delivered, and fatal, when it returns.
  // A crash that the hardware raised also comes again at the same
  // instruction, now with the default action.
  ::raise(signal_number);
}

void ProcessTerminal::stop_by_signal(int signal_number) {
  int saved_errno = errno;
  put_back();
  with_default_action(signal_number);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  sigset_t before;
  ::sigprocmask(SIG_UNBLOCK, &just_this, &before);
  ::raise(signal_number);  // stopped here until continued, or thrown away
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  // Continued, or the stop thrown away by the system (a process group that
  // no shell watches): the program goes on with its terminal, set up now
  // in the foreground, or once it is there again.
  set_up();
  struct sigaction again = action_for(Role::kStop, ending_and_stopping_signals());
  ::sigaction(signal_number, &again, nullptr);
  errno = saved_errno;
}

// Whatever the terminal was left in while the program was stopped (a
// SIGSTOP puts nothing back, and the shell may have written and changed
// modes meanwhile), it is set up anew before the program's next write or
// key read in the foreground: here when the program is continued there,
// else in wait_for_foreground() once a shell gives it the terminal again,
// which `fg` does without a continue when the job already runs. In the
// background the shell has the terminal: what a SIGSTOP left of the
// program's set-up is put back at once.
void ProcessTerminal::continued() {
  continued_ = 1;
  if (taken_ == 0) return;
  int saved_errno = errno;
  set_up_due_ = 1;
  if (in_foreground()) {
    set_up();
  } else {
    put_back();
  }
  errno = saved_errno;
}

void ProcessTerminal::terminate_after_put_back() {
  type_held_keys_back();
  put_back();
  if (previous_terminate_ != nullptr) previous_terminate_();
  std::abort();
}

// ---- the terminal ----

bool in_foreground_of(int fd) {
  pid_t foreground = ::tcgetpgrp(fd);
  return foreground < 0 || foreground == ::getpgrp();
}

bool ProcessTerminal::in_foreground() const {
  int fd = keyboard_fd_ >= 0 ? keyboard_fd_ : screen_fd_;
  return fd >= 0 && in_foreground_of(fd);
}

bool ProcessTerminal::wait_for_foreground(int fd, int stop_signal) {
  for (;;) {
    if (in_foreground_of(fd)) {
      if (set_up_due_) {
        SignalsHeldOff held_off;
        set_up();
      }
      return true;
    }
    continued_ = 0;
    // As the system stops a job that needs its terminal: the whole group.
    ::kill(0, stop_signal);
    if (continued_ == 0) return false;  // no shell can continue it
  }
}

void ProcessTerminal::PreparedBytes::set(std::string_view from, const SignalsHeldOff&) {
  length = std::min(from.size(), bytes.size());
  std::memcpy(bytes.data(), from.data(), length);
}

bool ProcessTerminal::take(int screen_fd, int keyboard_fd) {
  SignalsHeldOff held_off;
  screen_fd_.change(held_off) = screen_fd;
  keyboard_fd_.change(held_off) = keyboard_fd;
  if (keyboard_fd_ >= 0 && ::tcgetattr(keyboard_fd_, &found_.change(held_off)) != 0) {
    keyboard_fd_.change(held_off) = -1;
  }
  raw_.change(held_off) = raw_input_modes(found_);
  modes_ = sequences::ScreenModes{};
  screen_set_up_.set("", held_off);
  screen_put_back_.set(sequences::screen_put_back(false), held_off);
  screen_in_use_ = 0;
  screen_set_ = 0;
  keyboard_raw_ = 0;
  cursor_known_.test_and_set();
  taken_ = 1;
  set_up();
  return keyboard_fd_ == keyboard_fd;
}

std::string ProcessTerminal::change_screen_modes(const sequences::ScreenModes& wanted) {
  std::string bytes = sequences::screen_change(modes_, wanted);
  if (bytes.empty()) return bytes;
  SignalsHeldOff held_off;
  modes_ = wanted;
  screen_set_up_.set(sequences::screen_set_up(modes_), held_off);
  screen_in_use_ = 1;
  screen_set_ = 1;
  return bytes;
}

void ProcessTerminal::cursor_hidden_at_start(bool hidden) {
  SignalsHeldOff held_off;
  screen_put_back_.set(sequences::screen_put_back(hidden), held_off);
}

// TCSANOW, not TCSAFLUSH: keys typed while the program was loading are kept
// for the key read, and keys typed before the end are kept for the shell.
void ProcessTerminal::set_up() {
  if (taken_ == 0 || !in_foreground()) return;
  int saved_errno = errno;
  // After a continue nothing of the set-up is taken as still in force.
  if (set_up_due_.test_and_clear()) {
    keyboard_raw_ = 0;
    screen_set_ = 0;
  }
  if (keyboard_fd_ >= 0 && keyboard_raw_ == 0) {
    keyboard_raw_ = retry_interrupted([this] { return ::tcsetattr(keyboard_fd_, TCSANOW, &raw_.get()); }) == 0;
  }
  if (screen_fd_ >= 0 && screen_in_use_ != 0 && screen_set_ == 0) {
    write_all(screen_fd_, screen_set_up_.view());
    screen_set_ = 1;
    cursor_known_.clear();  // the shell may have moved it meanwhile
  }
  errno = saved_errno;
}

// From the background too: SIGTTOU held off, the write (under TOSTOP) and
// the change of modes go through instead of stopping the process. There the
// input modes go back only while they are still the program's raw ones: a
// shell that has taken the terminal over keeps the modes it set.
void ProcessTerminal::put_back() {
  int saved_errno = errno;
  sigset_t terminal_output;
  sigemptyset(&terminal_output);
  sigaddset(&terminal_output, SIGTTOU);
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &terminal_output, &before);
  if (screen_fd_ >= 0 && screen_set_ != 0) {
    write_all(screen_fd_, screen_put_back_.view());
    screen_set_ = 0;
  }
  if (keyboard_fd_ >= 0 && keyboard_raw_ != 0) {
    if (in_foreground() || modes_still_raw()) {
      retry_interrupted([this] { return ::tcsetattr(keyboard_fd_, TCSANOW, &found_.get()); });
    }
    keyboard_raw_ = 0;
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = saved_errno;
}

bool ProcessTerminal::modes_still_raw() const {
  termios now{};
  if (::tcgetattr(keyboard_fd_, &now) != 0) return false;
  const termios& raw = raw_.get();
  return now.c_iflag == raw.c_iflag && now.c_oflag == raw.c_oflag && now.c_cflag == raw.c_cflag &&
         now.c_lflag == raw.c_lflag && now.c_cc[VMIN] == raw.c_cc[VMIN] && now.c_cc[VTIME] == raw.c_cc[VTIME];
}

void ProcessTerminal::keys_held(std::span<const std::uint8_t> bytes) {
  SignalsHeldOff held_off;
  HeldKeys& held = held_keys_.change(held_off);
  held.length = std::min(bytes.size(), held.bytes.size());
  std::copy_n(bytes.begin(), held.length, held.bytes.begin());
}

// In raw mode only: there the read of what is queued does not wait for a
// line, and the keys typed back are not echoed. The keys typed after the
// held ones go back behind them, in the order typed (keys_put_back.h).
void ProcessTerminal::type_held_keys_back() {
  const HeldKeys& held = held_keys_.get();
  int fd = keyboard_fd_;
  if (held.length == 0 || fd < 0 || taken_ == 0 || keyboard_raw_ == 0 || !in_foreground()) return;
  put_keys_back(fd, {held.bytes.data(), held.length});
}

void ProcessTerminal::release() {
  SignalsHeldOff held_off;
  put_back();
  taken_ = 0;
}

}  // namespace korvidal::host::posix
