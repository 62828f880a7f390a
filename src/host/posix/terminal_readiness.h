// The one call the key wait blocks in: until the keyboard's terminal has
// input to read, or has hung up, or a time limit has passed.
//
// Two ways to wait, chosen when building:
// - poll(), on Linux and the other systems whose poll() takes terminals.
// - select(), on macOS, whose poll() does not support devices: on a
//   terminal it reports POLLNVAL at once, which would read as a terminal
//   that has gone, and a run with standard input redirected would end
//   before its key. select() works on terminals there. Other builds wait
//   this way with KORVIDAL_SELECT_KEY_WAIT defined (the select-key-wait
//   preset), so that the way the macOS program waits is tested on Linux.
//   select() tells no hang-up of its own: a terminal that has hung up
//   reads as readable, at its end. In the raw input mode of the key wait a
//   readable terminal always holds a byte, so readable with nothing queued
//   (FIONREAD saying 0, or failing, as it does on Linux once the terminal
//   has been hung up) is taken as the hang-up.
#pragma once

namespace korvidal::host::posix {

enum class Readiness { kReadable, kHungUp, kTimedOut, kInterrupted };

// Waits until terminal `fd` has input or has hung up, for at most
// `milliseconds` (-1: no limit; 0: only looks). kInterrupted: a signal came
// first, and the caller decides whether to wait again. kHungUp too when the
// wait itself fails for any other reason: no key can be told then.
Readiness wait_until_readable(int fd, int milliseconds);

}  // namespace korvidal::host::posix
