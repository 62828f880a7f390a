// For tests: the whole program run on the in-memory host. By default
// standard input and output are redirected (not the console), standard
// input holds the key "a" and there is no keyboard, so a run goes straight
// through the prompt into the conversion.
#pragma once

#include <string>

#include "app/program.h"
#include "host/host.h"
#include "host/memory/memory_file_system.h"
#include "host/memory/memory_standard_handles.h"
#include "host/memory/memory_system_services.h"
#include "host/memory/memory_terminal.h"

namespace korvidal::app::testing {

struct MemoryProgram {
  host::memory::MemoryFileSystem files;
  host::memory::MemoryStandardHandles standard;
  host::memory::MemoryTerminal terminal;
  host::memory::MemorySystemServices system;

  MemoryProgram() {
    standard.input = "a";
    terminal.keyboard = false;
  }

  // Runs the program once and returns its exit code.
  int run() {
    host::Host host{files, standard, terminal, system};
    return run_program(host);
  }

  std::string names() const { return files.contents("NAMES.H"); }
};

}  // namespace korvidal::app::testing
