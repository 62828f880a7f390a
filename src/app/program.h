// The program's assembly around the driver: start-up, the one termination
// path, and the exit code. Every way out of the program (the quit key, the
// end after the closing lines, the end of a redirected standard input,
// every run-time error) comes back here, and only here does the program
// end.
#pragma once

#include "app/run_mode.h"
#include "host/host.h"

namespace korvidal::app {

// The exit code of a check that found NAMES.H out of date or missing. No
// run-time error has this number.
inline constexpr int kExitNamesOutOfDate = 1;

// Runs the program once on `host` in `mode` and returns its exit code: 0
// after the quit key, a conversion, the end of a redirected standard input
// and a check that found NAMES.H up to date; kExitNamesOutOfDate after a
// check that did not; after a run-time error the number of the first one
// reported. The caller returns it from main.
int run_program(host::Host& host, RunMode mode = RunMode::kKeyPrompt);

}  // namespace korvidal::app
