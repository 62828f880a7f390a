// The program's entry point on a Windows host: answers --version and
// --help, or builds the host services and hands them to the program, in
// the mode the command line asks for; its exit code is the process's.
#include <windows.h>

#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "host/windows/console_writes.h"
#include "host/windows/windows_file_system.h"
#include "host/windows/windows_standard_handles.h"
#include "host/windows/windows_system_services.h"
#include "host/windows/windows_terminal.h"

namespace {

// The system's text for a Win32 error code, without its line end.
std::string system_message(DWORD error) {
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ')) --length;
  if (length == 0) return "error " + std::to_string(error);
  return std::string(text, length);
}

}  // namespace

int main(int argc, char** argv) {
  // Before any host object is made: no console mode, cursor or file is
  // touched.
  korvidal::app::CommandLineRequest request = korvidal::app::read_command_line(argc, argv);
  if (korvidal::app::answered_without_running(request)) {
    // An answer that cannot be written all is said on standard error and
    // in the exit code.
    std::string answer = korvidal::app::command_line_answer(request, korvidal::app::HelpHost::windows, "\r\n");
    if (korvidal::host::windows::write_all(GetStdHandle(STD_OUTPUT_HANDLE), answer) == answer.size()) return 0;
    std::string reason = system_message(GetLastError());
    korvidal::host::windows::write_all(GetStdHandle(STD_ERROR_HANDLE),
                                       korvidal::app::answer_not_written_message(request, reason, "\r\n"));
    return korvidal::app::kAnswerNotWrittenExitCode;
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
