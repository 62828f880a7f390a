// The program around the driver: start-up, the one termination path, and the
// exit code. Every way out of the program (the quit key, the end after the
// closing lines, the end of a redirected standard input, every run-time
// error) comes back here, and only here does the program end.
#pragma once

#include "host/host.h"

namespace korvidal::app {

// Runs the program once on `host` and returns its exit code (0 on every
// end). The caller returns it from main.
int run_program(host::Host& host);

}  // namespace korvidal::app
