#include "host/posix/terminal_signals.h"

#include <signal.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <exception>

#include "host/posix/terminal_state.h"

namespace korvidal::host::posix {
namespace {

constexpr std::array kEndingSignals{SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                    SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGSYS,  SIGSEGV,
                                    SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP};
constexpr std::array kStoppingSignals{SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kContinue = SIGCONT;

constexpr std::size_t kHandled = kEndingSignals.size() + kStoppingSignals.size() + 1;

// A crash by stack overflow leaves no stack to run a handler on: the
// handlers run on a stack of their own.
alignas(16) std::array<char, 64 * 1024> alternate_stack;

struct Installed {
  int signal_number = 0;
  struct sigaction previous {};
  bool installed = false;
};
std::array<Installed, kHandled> installed{};
std::terminate_handler previous_terminate = nullptr;
bool armed = false;

void put_back_and_die(int signal_number) {
  TerminalState::put_back_now();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  // Blocked while this handler runs: delivered, and fatal, when it returns.
  // A crash that the hardware raised also comes again at the same
  // instruction, now with the default action.
  ::raise(signal_number);
}

struct sigaction stopping_action();

// Stops by the same signal, with its default action, once the terminal is
// back as it was; SIGCONT's handler sets it up again before this goes on.
// Where the system throws the stop away (a process group that no shell
// watches), the program goes on at once, and the terminal is set up again
// here.
void put_back_and_stop(int signal_number) {
  int saved_errno = errno;
  TerminalState::put_back_now();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  sigset_t before;
  ::sigprocmask(SIG_UNBLOCK, &just_this, &before);
  ::raise(signal_number);  // stopped here until continued
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  TerminalState::set_up_again_now();
  struct sigaction again = stopping_action();
  ::sigaction(signal_number, &again, nullptr);
  errno = saved_errno;
}

void set_up_again(int) { TerminalState::set_up_again_now(); }

void put_back_then_terminate() {
  TerminalState::put_back_now();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

// Every handler holds the ending and stopping signals off while it runs, so
// that no two of them change the terminal at once; SIGCONT stays free, for
// it ends a stop inside a stopping handler.
sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kEndingSignals) sigaddset(&set, signal_number);
  for (int signal_number : kStoppingSignals) sigaddset(&set, signal_number);
  return set;
}

struct sigaction action_with(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handled_signals();
  action.sa_flags = flags;
  return action;
}

// Stops and continues come back in the middle of the program's work: calls
// they interrupt are restarted where the system can.
struct sigaction stopping_action() { return action_with(put_back_and_stop, SA_RESTART); }

void install(std::size_t slot, int signal_number, const struct sigaction& action) {
  Installed& entry = installed[slot];
  entry.signal_number = signal_number;
  entry.installed = false;
  if (::sigaction(signal_number, nullptr, &entry.previous) != 0) return;
  if (entry.previous.sa_handler == SIG_IGN) return;  // nohup and the like
  entry.installed = ::sigaction(signal_number, &action, nullptr) == 0;
}

void use_alternate_stack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t ours{};
  ours.ss_sp = alternate_stack.data();
  ours.ss_size = alternate_stack.size();
  ::sigaltstack(&ours, nullptr);
}

}  // namespace

void TerminalSignals::arm() {
  disarm();
  use_alternate_stack();
  std::size_t slot = 0;
  struct sigaction ending = action_with(put_back_and_die, SA_ONSTACK);
  for (int signal_number : kEndingSignals) install(slot++, signal_number, ending);
  for (int signal_number : kStoppingSignals) install(slot++, signal_number, stopping_action());
  install(slot, kContinue, action_with(set_up_again, SA_RESTART));
  previous_terminate = std::set_terminate(put_back_then_terminate);
  armed = true;
}

void TerminalSignals::disarm() {
  if (!armed) return;
  for (Installed& entry : installed) {
    if (entry.installed) ::sigaction(entry.signal_number, &entry.previous, nullptr);
    entry.installed = false;
  }
  std::set_terminate(previous_terminate);
  previous_terminate = nullptr;
  armed = false;
}

}  // namespace korvidal::host::posix
