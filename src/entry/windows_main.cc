// The program's entry point on a Windows host: answers --version and
// --help, or builds the host services and hands them to the program, in
// the mode the command line asks for; its exit code is the process's.
#include <windows.h>

#include "app/command_line.h"
#include "app/program.h"
#include "host/windows/console_writes.h"
#include "host/windows/windows_file_system.h"
#include "host/windows/windows_standard_handles.h"
#include "host/windows/windows_system_services.h"
#include "host/windows/windows_terminal.h"

int main(int argc, char** argv) {
  // Before any host object is made: no console mode, cursor or file is
  // touched.
  korvidal::app::CommandLineRequest request = korvidal::app::read_command_line(argc, argv);
  if (korvidal::app::answered_without_running(request)) {
    // A failed write is ignored, as for every line the program shows.
    korvidal::host::windows::write_all(
        GetStdHandle(STD_OUTPUT_HANDLE),
        korvidal::app::command_line_answer(request, korvidal::app::HelpHost::windows, "\r\n"));
    return 0;
  }
  korvidal::host::windows::WindowsFileSystem files;
  korvidal::host::windows::WindowsStandardHandles standard;
  korvidal::host::windows::WindowsTerminal terminal;
  korvidal::host::windows::WindowsSystemServices system;
  korvidal::host::Host host{files, standard, terminal, terminal, terminal, system};
  try {
    return korvidal::app::run_program(host, korvidal::app::run_mode(request));
  } catch (...) {
    // A fault of the program itself that nothing caught: the console's
    // modes and cursor go back before the end that std::terminate makes.
    terminal.restore_console();
    throw;
  }
}
