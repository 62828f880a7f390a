// The program's entry point on a POSIX host: answers --version and --help,
// or builds the host services and hands them to the program, in the mode
// the command line asks for; its exit code is the process's.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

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
  // no file, descriptor or terminal mode is touched. An answer that cannot
  // be written all is said on standard error and in the exit code; a pipe
  // nobody reads or a file-size limit fails the write instead of ending the
  // program by a signal.
  korvidal::app::CommandLineRequest request = korvidal::app::read_command_line(argc, argv);
  if (korvidal::app::answered_without_running(request)) {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::string answer = korvidal::app::command_line_answer(request, korvidal::app::HelpHost::posix, "\n");
    if (korvidal::host::posix::write_all(1, answer) == answer.size()) return 0;
    const char* reason = errno != 0 ? std::strerror(errno) : "no byte was taken";
    korvidal::host::posix::write_all(2, korvidal::app::answer_not_written_message(request, reason, "\n"));
    return korvidal::app::kAnswerNotWrittenExitCode;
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
