// The program's entry point on a POSIX host: builds the host services and
// hands them to the program, whose exit code is the process's.
#include "app/program.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/posix_standard_handles.h"
#include "host/posix/posix_system_services.h"
#include "host/posix/posix_terminal.h"

int main() {
  korvidal::host::posix::PosixFileSystem files;
  korvidal::host::posix::PosixStandardHandles standard;
  korvidal::host::posix::PosixTerminal terminal;
  korvidal::host::posix::PosixSystemServices system;
  korvidal::host::Host host{files, standard, terminal, system};
  return korvidal::app::run_program(host);
}
