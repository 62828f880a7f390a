// The terminal the keys come from, and the input modes the program runs it
// in.
//
// The keyboard is standard input when that is a terminal, otherwise the
// controlling terminal of the process; with neither there is no keyboard.
// While the program runs the keyboard is in raw input mode: no echo, no line
// editing, no signals from the interrupt and quit keys (Ctrl+C arrives as
// the byte 3), no carriage-return translation and no Ctrl+S/Ctrl+Q flow
// control. Output processing is left as it was found.
#pragma once

#include <termios.h>

namespace korvidal::host::posix {

struct KeyboardTerminal {
  int fd = -1;          // -1: no keyboard
  bool opened = false;  // fd is the program's own descriptor of the controlling terminal
};

// Finds the keyboard; reads and changes nothing on it.
KeyboardTerminal find_keyboard();

// The raw input modes made from the modes found.
termios raw_input_modes(const termios& found);

// The terminal's erase character, -1 when it has none.
int erase_character(const termios& found);

}  // namespace korvidal::host::posix
