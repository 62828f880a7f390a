/*
 * Turns the argument vector into one request, maps that request to a run mode, and builds the text
 * that answers --version or --help. Nothing here prints or keeps state between calls: each
 * function returns a value, and the caller writes the text and picks the line ending. The help is
 * put together from blocks of lines, some shared by both hosts and some chosen by host, in the
 * order in which the user reads them.
 */
#include "app/command_line.h"

#include <cstddef>

namespace korvidal::app {
namespace {

// The project version, set in the top CMakeLists.txt.
constexpr std::string_view kVersionLine = "korvidal " KORVIDAL_VERSION;

// The lines in these blocks carry no ending, since append_lines() adds it. The tests hold each
// help line to at most 79 characters of printable ASCII.
constexpr std::string_view kHelpStart[] = {
    "Usage: korvidal [--batch | --check | --version | --help]",
    "Run it in the folder that holds DEFS.CON. It shows a prompt and reads",
    "one key; unless the key is x, it writes NAMES.H in that folder: two",
    "comment lines, then every item of DEFS.CON that begins with \"define\",",
    "with a \"#\" in front.",
};

constexpr std::string_view kPosixBatch[] = {
    "  --batch  converts at once: no key is read, the terminal is left alone,",
    "           the lines go to standard output as plain text.",
};

// A console is no terminal, and a window of the program's own is not held.
constexpr std::string_view kWindowsBatch[] = {
    "  --batch  converts at once: no key is read, the lines go to standard",
    "           output as plain text, and a window of its own (a shortcut's)",
    "           closes at the end without waiting for a key.",
};

// Goes right after the batch block, because "With both" counts on --batch having just been
// described.
constexpr std::string_view kCheckAndBoth[] = {
    "  --check  only compares NAMES.H with what the conversion would write",
    "           and says so in one line; no file is changed.",
    "With both, it checks; any other argument is ignored.",
};

constexpr std::string_view kPosixKeys[] = {
    "Keys: x or X quits and touches no file; any other key converts.",
    "With standard input redirected its first byte is the key, read after a",
    "key press on the terminal when there is one.",
};

// The tests search for phrases that run across the line breaks here, such as "X typed with Shift"
// followed by "converts", so wrapping this block anew means changing them too.
constexpr std::string_view kWindowsKeys[] = {
    "Keys: x quits and touches no file; any other key converts, and so does",
    "Shift, Ctrl, Alt or a lock key pressed alone (so X typed with Shift",
    "converts). With standard input redirected its first byte is the key,",
    "read after a key press on the console when there is one. In a window",
    "of its own (korvidal.exe double-clicked), after a conversion it waits",
    "for one more key before the window closes.",
};

// Shared by both hosts, so it must hold for each, and it may not use "terminal" or "beside", which
// the tests bar from the Windows help.
constexpr std::string_view kExitStatus[] = {
    "Exit status: 0 after a conversion, after x, and when a redirected",
    "standard input holds no key; with --check, 0 when NAMES.H is up to date",
    "and 1 when it differs or is missing; after a failure, the number of the",
    "error reported (53: no DEFS.CON).",
};

constexpr std::string_view kPosixDocuments[] = {
    "Documents: man korvidal; README.md in /usr/share/doc/korvidal when",
    "installed from the package.",
};

// Where the documents came with the program: korvidal.exe may have been
// copied elsewhere since, without them.
constexpr std::string_view kWindowsDocuments[] = {
    "Documents: README.txt and docs\\windows.md in the zip that korvidal.exe",
    "came in, korvidal-" KORVIDAL_VERSION "-win64.zip.",
};

// The array is taken by reference so that N is deduced: a block can gain or lose lines with no
// count to update. The last line gets its ending too, which lets blocks follow one another without
// a separator.
template <std::size_t N>
void append_lines(std::string& text, const std::string_view (&lines)[N], std::string_view line_end) {
  for (std::string_view line : lines) {
    text += line;
    text += line_end;
  }
}

}  // namespace

CommandLineRequest read_command_line(int argc, const char* const* argv) {
  bool batch = false;
  bool check = false;
  // Starts at 1 to pass over the program name, and stops at a null pointer even if `argc` promises
  // more.
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    std::string_view argument = argv[i];
    // The loop doesn't return at the first match: with "--batch --check" both flags end up set,
    // and the order of the tests after it lets the check win.
    if (argument == "--batch") batch = true;
    if (argument == "--check") check = true;
  }
  if (check) return CommandLineRequest::run_check;
  if (batch) return CommandLineRequest::run_batch;
  // Reached only with neither flag set. An `argc` of 2 is the program name and one argument, so
  // "--version --help", with 3, runs the program. Testing `argc` first also keeps argv[1] from
  // being read when the vector is shorter.
  if (argc != 2 || argv[1] == nullptr) return CommandLineRequest::run;
  std::string_view argument = argv[1];
  if (argument == "--version") return CommandLineRequest::show_version;
  if (argument == "--help") return CommandLineRequest::show_help;
  return CommandLineRequest::run;
}

bool answered_without_running(CommandLineRequest request) {
  return request == CommandLineRequest::show_version || request == CommandLineRequest::show_help;
}

// The two requests that are answered with text would also come out as kKeyPrompt, so the result
// has meaning only where answered_without_running() is false.
RunMode run_mode(CommandLineRequest request) {
  if (request == CommandLineRequest::run_batch) return RunMode::kBatch;
  if (request == CommandLineRequest::run_check) return RunMode::kCheck;
  return RunMode::kKeyPrompt;
}

// A request for a run matches neither branch and gives an empty string. `line_end` may be empty as
// well, which leaves the bare version line.
std::string command_line_answer(CommandLineRequest request, HelpHost host, std::string_view line_end) {
  std::string text;
  if (request == CommandLineRequest::show_version) {
    text += kVersionLine;
    text += line_end;
  } else if (request == CommandLineRequest::show_help) {
    append_lines(text, kHelpStart, line_end);
    if (host == HelpHost::windows) {
      append_lines(text, kWindowsBatch, line_end);
    } else {
      append_lines(text, kPosixBatch, line_end);
    }
    append_lines(text, kCheckAndBoth, line_end);
    if (host == HelpHost::windows) {
      append_lines(text, kWindowsKeys, line_end);
    } else {
      append_lines(text, kPosixKeys, line_end);
    }
    append_lines(text, kExitStatus, line_end);
    if (host == HelpHost::windows) {
      append_lines(text, kWindowsDocuments, line_end);
    } else {
      append_lines(text, kPosixDocuments, line_end);
    }
  }
  return text;
}

// Names --help for every request but show_version, so it fits only the two answered ones. For
// show_help and the reason "disk full" the line reads "korvidal: --help: cannot write to standard
// output: disk full", then `line_end`.
std::string answer_not_written_message(CommandLineRequest request, std::string_view reason,
                                       std::string_view line_end) {
  std::string text = "korvidal: ";
  text += request == CommandLineRequest::show_version ? "--version" : "--help";
  text += ": cannot write to standard output: ";
  text += reason;
  text += line_end;
  return text;
}

}  // namespace korvidal::app
