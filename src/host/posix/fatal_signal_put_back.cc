#include "host/posix/fatal_signal_put_back.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace korvidal::host::posix {
namespace {

constexpr std::array<int, 3> kFatalSignals{SIGTERM, SIGHUP, SIGQUIT};

// Everything the handler reads, prepared before the handler is installed.
struct PutBackState {
  int screen_fd = -1;
  std::array<char, 64> screen_bytes{};
  std::size_t screen_length = 0;
  int keyboard_fd = -1;
  termios keyboard_modes{};
  std::array<struct sigaction, kFatalSignals.size()> previous{};
  std::array<bool, kFatalSignals.size()> installed{};
};

PutBackState state;
volatile sig_atomic_t screen_written = 0;

void put_back_and_die(int signal_number) {
  if (screen_written && state.screen_fd >= 0) {
    ssize_t ignored = ::write(state.screen_fd, state.screen_bytes.data(), state.screen_length);
    static_cast<void>(ignored);
  }
  if (state.keyboard_fd >= 0) ::tcsetattr(state.keyboard_fd, TCSANOW, &state.keyboard_modes);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  // Blocked while this handler runs: delivered, and fatal, when it returns.
  ::raise(signal_number);
}

}  // namespace

void FatalSignalPutBack::arm(int screen_fd, std::string_view screen_bytes, int keyboard_fd,
                             const termios& keyboard_modes) {
  disarm();
  state.screen_fd = screen_fd;
  state.screen_length = std::min(screen_bytes.size(), state.screen_bytes.size() - 1);
  std::memcpy(state.screen_bytes.data(), screen_bytes.data(), state.screen_length);
  state.keyboard_fd = keyboard_fd;
  state.keyboard_modes = keyboard_modes;
  screen_written = 0;

  struct sigaction handler {};
  handler.sa_handler = put_back_and_die;
  sigemptyset(&handler.sa_mask);
  for (int signal_number : kFatalSignals) sigaddset(&handler.sa_mask, signal_number);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    struct sigaction& previous = state.previous[i];
    if (::sigaction(kFatalSignals[i], nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;  // nohup and the like
    state.installed[i] = ::sigaction(kFatalSignals[i], &handler, nullptr) == 0;
  }
}

void FatalSignalPutBack::screen_touched() { screen_written = 1; }

void FatalSignalPutBack::disarm() {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (state.installed[i]) ::sigaction(kFatalSignals[i], &state.previous[i], nullptr);
    state.installed[i] = false;
  }
  screen_written = 0;
}

}  // namespace korvidal::host::posix
