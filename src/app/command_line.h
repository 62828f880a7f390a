// The arguments the program knows. --version and --help are answered
// without running, each as the exact and only argument. --batch and
// --check may stand anywhere among other arguments: --check compares
// NAMES.H with what the conversion would write, also beside --batch (a
// check reads no key anyway); --batch alone converts without a key. Every
// other argument is ignored, and --version and --help beside another
// argument count as such: a command line with neither --batch nor --check,
// none included, runs the program with its key prompt.
#pragma once

#include <string>
#include <string_view>

#include "app/run_mode.h"

namespace korvidal::app {

enum class CommandLineRequest { run, run_batch, run_check, show_version, show_help };

// What `argc` and `argv`, as main receives them, ask for.
CommandLineRequest read_command_line(int argc, const char* const* argv);

// Whether `request` is answered by command_line_answer() instead of a run.
bool answered_without_running(CommandLineRequest request);

// The mode of the run that `request` asks for.
RunMode run_mode(CommandLineRequest request);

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
