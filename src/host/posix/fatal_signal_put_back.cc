/*
 * Restores the terminal on a fatal signal and then lets that signal end the process. arm() swaps
 * in the handler and keeps the earlier actions in previous; disarm() restores just those marked in
 * installed.
 */
#include "host/posix/fatal_signal_put_back.h"

#include <signal.h>

#include <array>

#include "host/posix/terminal_state.h"

namespace korvidal::host::posix {
namespace {

constexpr std::array<int, 3> kFatalSignals{SIGTERM, SIGHUP, SIGQUIT};

std::array<struct sigaction, kFatalSignals.size()> previous{};
std::array<bool, kFatalSignals.size()> installed{};

void put_back_and_die(int signal_number) {
  TerminalState::put_back_now();
  struct sigaction default_action {};
  // With this handler still in place, the raised signal would run it again instead of ending the
  // process.
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  // Blocked while this handler runs: delivered, and fatal, when it returns.
  ::raise(signal_number);
}

}  // namespace

void FatalSignalPutBack::arm() {
  // Arming twice would otherwise save this handler itself as the previous action.
  disarm();
  struct sigaction handler {};
  handler.sa_handler = put_back_and_die;
  sigemptyset(&handler.sa_mask);
  // A second fatal signal waits until the handler returns, so it can't interrupt the putting back.
  for (int signal_number : kFatalSignals) sigaddset(&handler.sa_mask, signal_number);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (::sigaction(kFatalSignals[i], nullptr, &previous[i]) != 0) continue;
    if (previous[i].sa_handler == SIG_IGN) continue;  // nohup and the like
    installed[i] = ::sigaction(kFatalSignals[i], &handler, nullptr) == 0;
  }
}

void FatalSignalPutBack::disarm() {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (installed[i]) ::sigaction(kFatalSignals[i], &previous[i], nullptr);
    installed[i] = false;
  }
}

}  // namespace korvidal::host::posix
