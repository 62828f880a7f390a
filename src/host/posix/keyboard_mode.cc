/*
 * Finds the terminal that keys come from and computes its raw modes; nothing is applied here, so
 * the caller has to set them.
 */
#include "host/posix/keyboard_mode.h"

#include <fcntl.h>
#include <unistd.h>

namespace korvidal::host::posix {

KeyboardTerminal find_keyboard() {
  KeyboardTerminal keyboard;
  if (::isatty(STDIN_FILENO) == 1) {
    keyboard.fd = STDIN_FILENO;
  } else {
    keyboard.fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A failed open leaves opened false, so there is no descriptor to close.
    keyboard.opened = keyboard.fd >= 0;
  }
  return keyboard;
}

termios raw_input_modes(const termios& found) {
  termios raw_modes = found;
  raw_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  // A read waits for at least one byte, with no timer.
  raw_modes.c_cc[VMIN] = 1;
  raw_modes.c_cc[VTIME] = 0;
  return raw_modes;
}

int erase_character(const termios& found) {
  cc_t erase = found.c_cc[VERASE];
  if (erase == _POSIX_VDISABLE) return -1;
  return erase;
}

}  // namespace korvidal::host::posix
