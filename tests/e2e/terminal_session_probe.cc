// Prints the session that the system gives for the terminal on standard
// input (tcgetsid()) and the process's own session (getsid()), on one line.
// The end-to-end tests of a cross build run it under the emulator on a
// terminal of its own: where the two differ, the emulator keeps a program
// from seeing that the terminal is its own, and a program run by any user
// but root then puts no keys back for the shell.
#include <termios.h>
#include <unistd.h>

#include <cstdio>

int main() {
  std::printf("%ld %ld\n", static_cast<long>(::tcgetsid(0)), static_cast<long>(::getsid(0)));
  return 0;
}
