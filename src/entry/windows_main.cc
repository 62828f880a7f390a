// The program's entry point on a Windows host: answers --version and
// --help, or builds the host services and hands them to the program, whose
// exit code is the process's.
#include <windows.h>

#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "host/windows/windows_file_system.h"
#include "host/windows/windows_standard_handles.h"
#include "host/windows/windows_system_services.h"
#include "host/windows/windows_terminal.h"

namespace {

// Writes all of `text` to standard output, as it is; a failed write ends
// the attempt and is otherwise ignored.
void write_to_standard_output(const std::string& text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  std::size_t written = 0;
  while (written < text.size()) {
    DWORD count = 0;
    DWORD asked = static_cast<DWORD>(text.size() - written);
    if (!WriteFile(output, text.data() + written, asked, &count, nullptr) || count == 0) return;
    written += count;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before any host object is made: no console mode, cursor or file is
  // touched.
  korvidal::app::CommandLineRequest request = korvidal::app::read_command_line(argc, argv);
  if (request != korvidal::app::CommandLineRequest::run) {
    write_to_standard_output(korvidal::app::command_line_answer(request, korvidal::app::HelpHost::windows, "\r\n"));
    return 0;
  }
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
