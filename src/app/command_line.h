// The two arguments the program answers without running: --version and
// --help, each as the exact and only argument. Every other command line,
// none included, runs the program, which reads no argument.
#pragma once

#include <string>
#include <string_view>

namespace korvidal::app {

enum class CommandLineRequest { run, show_version, show_help };

// What `argc` and `argv`, as main receives them, ask for.
CommandLineRequest read_command_line(int argc, const char* const* argv);

// Which host's keys and documents the help describes.
enum class HelpHost { posix, windows };

// The text that answers `request` (not run): the version line, or the help.
// Every line ends in `line_end`.
std::string command_line_answer(CommandLineRequest request, HelpHost host, std::string_view line_end);

// The exit code when the answer could not be written (standard output
// closed or full, a pipe nobody reads): the input/output error code of
// sysexits.h, which no run-time error number takes.
inline constexpr int kAnswerNotWrittenExitCode = 74;

// The line for standard error when the answer to `request` could not be
// written; `reason` is the system's word for why.
std::string answer_not_written_message(CommandLineRequest request, std::string_view reason,
                                       std::string_view line_end);

}  // namespace korvidal::app
