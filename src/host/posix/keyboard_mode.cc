#include "host/posix/keyboard_mode.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/interrupted_calls.h"

namespace korvidal::host::posix {

KeyboardMode::~KeyboardMode() {
  restore_modes();
  release();
}

void KeyboardMode::find() {
  if (fd_ >= 0) return;
  if (::isatty(STDIN_FILENO) == 1) {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    opened_ = fd_ >= 0;
  }
  if (fd_ < 0) return;
  if (::tcgetattr(fd_, &found_) != 0) {
    release();
  }
}

void KeyboardMode::enter_raw() {
  if (fd_ < 0 || raw_) return;
  termios raw_modes = found_;
  raw_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  raw_modes.c_cc[VMIN] = 1;
  raw_modes.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: keys typed while the program was loading are
  // kept for the key read.
  raw_ = retry_interrupted([&] { return ::tcsetattr(fd_, TCSANOW, &raw_modes); }) == 0;
}

void KeyboardMode::restore_modes() {
  if (!raw_) return;
  retry_interrupted([&] { return ::tcsetattr(fd_, TCSANOW, &found_); });
  raw_ = false;
}

void KeyboardMode::release() {
  restore_modes();
  if (opened_) ::close(fd_);
  opened_ = false;
  fd_ = -1;
}

int KeyboardMode::erase_character() const {
  cc_t erase = found_.c_cc[VERASE];
  if (fd_ < 0 || erase == _POSIX_VDISABLE) return -1;
  return erase;
}

}  // namespace korvidal::host::posix
