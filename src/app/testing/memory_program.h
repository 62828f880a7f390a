// For tests: the whole program run on the in-memory host, the one fixture
// for every test of the program as a whole. The host's services share one
// ordered log of what the program asked of them (`log`).
//
// By default standard input and output are redirected (not the console),
// standard input holds the key "a" and there is no keyboard, so a run goes
// straight through the prompt into the conversion.
#pragma once

#include <string>

#include "app/program.h"
#include "host/host.h"
#include "host/memory/event_log.h"
#include "host/memory/memory_file_system.h"
#include "host/memory/memory_standard_handles.h"
#include "host/memory/memory_system_services.h"
#include "host/memory/memory_terminal.h"

namespace korvidal::app::testing {

struct MemoryProgram {
  host::memory::EventLog log;
  host::memory::MemoryFileSystem files{log};
  host::memory::MemoryStandardHandles standard{log};
  host::memory::MemoryTerminal terminal{log};
  host::memory::MemorySystemServices system{log};

  MemoryProgram() {
    standard.input = "a";
    terminal.present = false;
  }

  // Standard input and output both the console: the key comes from the
  // keyboard, as `key` going down during the wait, and the lines go to the
  // screen.
  void use_console(host::KeyEntry key) {
    standard.output_console = true;
    standard.input_console = true;
    standard.input.clear();
    terminal.present = true;
    terminal.keys_during_wait.push_back(key);
  }

  // Runs the program once and returns its exit code.
  int run(RunMode mode = RunMode::kKeyPrompt) {
    host::Host host{files, standard, terminal, terminal, terminal, system};
    return run_program(host, mode);
  }

  std::string names() const { return files.contents("NAMES.H"); }
};

}  // namespace korvidal::app::testing
