#include "host/posix/terminal_state.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "host/posix/interrupted_calls.h"

namespace korvidal::host::posix {
namespace {

// A sequence kept ready for a signal handler.
struct PreparedBytes {
  std::array<char, 128> bytes{};
  std::size_t length = 0;

  void set(std::string_view from) {
    length = std::min(from.size(), bytes.size());
    std::memcpy(bytes.data(), from.data(), length);
  }
  std::string_view view() const { return {bytes.data(), length}; }
};

// Everything set_up_now() and put_back_now() read and change. The flags
// say what is in force on the terminal, so that each of the pair does only
// what is not done yet, however often and from wherever it is called.
struct Prepared {
  int screen_fd = -1;
  int keyboard_fd = -1;
  bool keyboard_opened = false;
  termios found{};
  termios raw{};
  PreparedBytes screen_set_up;
  PreparedBytes screen_put_back;
  volatile sig_atomic_t screen_in_use = 0;  // the program has written to the screen
  volatile sig_atomic_t screen_set = 0;     // the screen is as the program set it up
  volatile sig_atomic_t keyboard_raw = 0;
  volatile sig_atomic_t taken = 0;          // from take() to release()
  volatile sig_atomic_t set_ups_again = 0;
};

Prepared prepared;

// Holds every signal off while the program's own code changes the terminal
// or the prepared data, so that no handler sees them half done.
class SignalsHeldOff {
 public:
  SignalsHeldOff() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeldOff() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeldOff(const SignalsHeldOff&) = delete;
  SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace

TerminalState::~TerminalState() { release(); }

void TerminalState::take(int screen_fd, const KeyboardTerminal& keyboard) {
  SignalsHeldOff held_off;
  prepared.screen_fd = screen_fd;
  prepared.keyboard_fd = keyboard.fd;
  prepared.keyboard_opened = keyboard.opened;
  prepared.found = keyboard.found;
  prepared.raw = raw_input_modes(keyboard.found);
  prepared.screen_put_back.set(sequences::screen_put_back(false));
  prepared.screen_set_up.set("");
  prepared.screen_in_use = 0;
  prepared.screen_set = 0;
  prepared.keyboard_raw = 0;
  prepared.taken = 1;
}

void TerminalState::set_up() {
  SignalsHeldOff held_off;
  set_up_now();
}

void TerminalState::put_back() {
  SignalsHeldOff held_off;
  put_back_now();
}

void TerminalState::release() {
  SignalsHeldOff held_off;
  put_back_now();
  if (prepared.keyboard_opened) ::close(prepared.keyboard_fd);
  int set_ups = prepared.set_ups_again;
  prepared = Prepared{};
  prepared.set_ups_again = set_ups;
}

void TerminalState::cursor_hidden_at_start(bool hidden) {
  SignalsHeldOff held_off;
  prepared.screen_put_back.set(sequences::screen_put_back(hidden));
}

int TerminalState::set_ups_again() { return prepared.set_ups_again; }

void TerminalState::screen_modes(const sequences::ScreenModes& modes) {
  SignalsHeldOff held_off;
  prepared.screen_set_up.set(sequences::screen_set_up(modes));
  prepared.screen_in_use = 1;
  prepared.screen_set = 1;
}

bool TerminalState::keyboard_raw() const { return prepared.keyboard_raw != 0; }

// TCSANOW, not TCSAFLUSH: keys typed while the program was loading are kept
// for the key read, and keys typed before the end are kept for the shell.
void TerminalState::set_up_now() {
  int saved_errno = errno;
  if (prepared.keyboard_fd >= 0 && !prepared.keyboard_raw) {
    prepared.keyboard_raw =
        retry_interrupted([] { return ::tcsetattr(prepared.keyboard_fd, TCSANOW, &prepared.raw); }) == 0;
  }
  if (prepared.screen_fd >= 0 && prepared.screen_in_use && !prepared.screen_set) {
    write_all(prepared.screen_fd, prepared.screen_set_up.view());
    prepared.screen_set = 1;
  }
  errno = saved_errno;
}

void TerminalState::set_up_again_now() {
  if (!prepared.taken) return;
  int saved_errno = errno;
  int terminal = prepared.keyboard_fd >= 0 ? prepared.keyboard_fd : prepared.screen_fd;
  if (terminal >= 0 && ::tcgetpgrp(terminal) == ::getpgrp()) {
    prepared.keyboard_raw = 0;
    prepared.screen_set = 0;
    set_up_now();
    prepared.set_ups_again = prepared.set_ups_again + 1;
  }
  errno = saved_errno;
}

void TerminalState::put_back_now() {
  int saved_errno = errno;
  if (prepared.screen_fd >= 0 && prepared.screen_set) {
    write_all(prepared.screen_fd, prepared.screen_put_back.view());
    prepared.screen_set = 0;
  }
  if (prepared.keyboard_fd >= 0 && prepared.keyboard_raw) {
    retry_interrupted([] { return ::tcsetattr(prepared.keyboard_fd, TCSANOW, &prepared.found); });
    prepared.keyboard_raw = 0;
  }
  errno = saved_errno;
}

}  // namespace korvidal::host::posix
