#include "host/posix/posix_terminal.h"

namespace korvidal::host::posix {

// Until the terminal is driven for real, the program behaves as on a
// terminal that takes no control sequences and has no keyboard: lines go to
// standard output and the key wait returns at once.
void PosixTerminal::start() {}
bool PosixTerminal::screen_addressable() { return false; }
ScreenGeometry PosixTerminal::geometry() { return ScreenGeometry{}; }
void PosixTerminal::put_char(int, int, std::uint8_t) {}
void PosixTerminal::scroll_up(int, int) {}
void PosixTerminal::hide_cursor() {}
void PosixTerminal::place_cursor(int, int) {}
void PosixTerminal::flush() {}
bool PosixTerminal::keyboard_present() { return false; }
void PosixTerminal::wait_for_key_press() {}
std::optional<KeyEntry> PosixTerminal::take_key() { return std::nullopt; }
bool PosixTerminal::enhanced_keyboard() { return false; }
void PosixTerminal::discard_typed_ahead() {}
void PosixTerminal::wait_and_discard_one_key() {}
void PosixTerminal::put_back() {}

}  // namespace korvidal::host::posix
