// The program's entry point on a Windows host: builds the host services and
// hands them to the program, whose exit code is the process's.
#include "app/program.h"
#include "host/windows/windows_file_system.h"
#include "host/windows/windows_standard_handles.h"
#include "host/windows/windows_system_services.h"
#include "host/windows/windows_terminal.h"

int main() {
  korvidal::host::windows::WindowsFileSystem files;
  korvidal::host::windows::WindowsStandardHandles standard;
  korvidal::host::windows::WindowsTerminal terminal;
  korvidal::host::windows::WindowsSystemServices system;
  korvidal::host::Host host{files, standard, terminal, terminal, terminal, system};
  try {
    return korvidal::app::run_program(host);
  } catch (...) {
    // A fault of the program itself that nothing caught: the console's
    // modes and cursor go back before the end that std::terminate makes.
    terminal.restore_console();
    throw;
  }
}
