// For tests: the whole-file cases of tests/cases/whole_files.txt, the one
// list of DEFS.CON files with what the reader hands out for each and what a
// user finds afterwards (NAMES.H, standard output, the exit code). The file
// itself tells its format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvidal::textfile::testing {

// A statement of the driver that a report can name.
struct ReportedStatement {
  std::string name;
  std::uint16_t location = 0;
  std::size_t lines_shown = 0;  // message lines on standard output before the report
};

struct WholeFileCase {
  std::string name;
  std::string defs;
  // What the driver's loop gets from the reader, one entry per answer:
  // "item [BYTES]", "more", "end" or "error N". Empty when the case does
  // not say.
  std::vector<std::string> reader;
  std::string names;         // NAMES.H after the two header lines
  bool warns = false;        // the run ends with the warning about line ends
  std::optional<int> error;  // nothing: the conversion ran to its end
  std::string statement;     // where the error is reported
};

struct WholeFileCases {
  std::vector<ReportedStatement> statements;
  std::vector<WholeFileCase> cases;

  // The statement of that name; throws std::runtime_error when there is none.
  const ReportedStatement& statement(std::string_view name) const;
};

// Reads the cases from `text`; throws std::runtime_error naming the line
// of the first mistake.
WholeFileCases parse_whole_file_cases(std::string_view text);

// The test program's own path (its argv[0]), so that its data can be found
// beside it; the test main records it before any test runs.
void set_test_program_path(std::string_view path);

// The file whole_file_cases() reads: the one the environment variable
// KORVIDAL_WHOLE_FILE_CASES names, or else whole_files.txt in the test
// program's folder, where the build puts a copy of tests/cases/whole_files.txt.
std::string whole_file_cases_path();

// The cases of that file, read once.
const WholeFileCases& whole_file_cases();

}  // namespace korvidal::textfile::testing
