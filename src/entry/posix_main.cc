// The program's entry point on a POSIX host: answers --version and --help,
// or builds the host services and hands them to the program, in the mode
// the command line asks for; its exit code is the process's.
#include "app/command_line.h"
#include "app/program.h"
#include "host/posix/address_space_reserve.h"
#include "host/posix/interrupted_calls.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/posix_standard_handles.h"
#include "host/posix/posix_system_services.h"
#include "host/posix/posix_terminal.h"

int main(int argc, char** argv) {
  korvidal::host::posix::give_back_address_space_reserve();
  // Before anything else: the answer goes to standard output as it is, and
  // no file, descriptor or terminal mode is touched. A failed write is
  // ignored, as for every line the program shows.
  korvidal::app::CommandLineRequest request = korvidal::app::read_command_line(argc, argv);
  if (korvidal::app::answered_without_running(request)) {
    korvidal::host::posix::write_all(
        1, korvidal::app::command_line_answer(request, korvidal::app::HelpHost::posix, "\n"));
    return 0;
  }
  // Before anything is opened: a closed standard descriptor gets the null
  // device, so that no file of the program takes its number.
  korvidal::host::posix::ClosedStandardDescriptors closed =
      korvidal::host::posix::fill_closed_standard_descriptors();
  korvidal::host::posix::PosixFileSystem files;
  korvidal::host::posix::PosixStandardHandles standard(closed);
  korvidal::host::posix::PosixTerminal terminal;
  korvidal::host::posix::PosixSystemServices system;
  korvidal::host::Host host{files, standard, terminal, terminal, terminal, system};
  return korvidal::app::run_program(host, korvidal::app::run_mode(request));
}
