// The program's assembly around the driver: start-up, the one termination
// path, and the exit code. Every way out of the program (the quit key, the
// end after the closing lines, the end of a redirected standard input,
// every run-time error) comes back here, and only here does the program
// end.
#pragma once

#include "host/host.h"

namespace korvidal::app {

// Runs the program once on `host` and returns its exit code: 0 after the
// quit key, a conversion and the end of a redirected standard input; after
// a run-time error the number of the first one reported. The caller returns
// it from main.
int run_program(host::Host& host);

}  // namespace korvidal::app
