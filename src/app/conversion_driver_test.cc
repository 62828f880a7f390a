#include "app/conversion_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/memory_program.h"
#include "app/testing/program_output.h"
#include "app/texts.h"
#include "textfile/definitions_reader.h"
#include "textfile/names_comparison.h"
#include "textfile/names_writer.h"
#include "textfile/testing/whole_file_cases.h"

namespace korvidal::app {
namespace {

using namespace std::string_literals;
using app::testing::MemoryProgram;
using host::memory::Request;
using testing::kAllLines;
using testing::kNamesHeaders;
using testing::shown;
using testing::written_report;

struct Conversion {
  int exit_code;
  std::string names;
  std::string standard_output;
  std::vector<std::string> standard_error;  // its lines
};

Conversion convert(const std::string& defs) {
  MemoryProgram program;
  program.files.add_file("DEFS.CON", defs);
  int exit_code = program.run();
  return Conversion{exit_code, program.names(), program.standard.output, program.standard.error_lines};
}

// Standard error at the end of a whole-file case.
std::vector<std::string> warning_of(const textfile::testing::WholeFileCase& c) {
  if (!c.warns) return {};
  return {std::string(text::kBareLineFeedWarning)};
}

TEST(ConversionDriverTest, RunTellsHowItEnded) {
  struct Case {
    const char* what;
    std::optional<host::KeyEntry> keyboard_key;  // nothing: the key comes from standard input
    std::string input;
    RunEnd end;
  };
  const std::vector<Case> cases = {
      {"x on standard input", std::nullopt, "x", RunEnd::kQuitKey},
      {"X on standard input", std::nullopt, "X", RunEnd::kQuitKey},
      {"standard input empty", std::nullopt, "", RunEnd::kInputEnded},
      {"another key on standard input", std::nullopt, "a", RunEnd::kConverted},
      {"x on the keyboard", host::KeyEntry{'x', 0x2D}, "", RunEnd::kQuitKey},
      {"Shift alone on the keyboard", host::KeyEntry{0, 0}, "", RunEnd::kConverted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.standard.input = c.input;
    if (c.keyboard_key) {
      program.standard.input_console = true;
      program.terminal.present = true;
      program.terminal.keys_during_wait.push_back(*c.keyboard_key);
    }
    console::Console console(program.standard, program.terminal, program.terminal, program.terminal,
                             program.system);
    console.start();
    textfile::DefinitionsReader definitions(program.files);
    textfile::NamesWriter names(program.files, definitions);
    textfile::NamesComparison comparison(program.files, definitions);
    StatementRegister statement;
    EXPECT_EQ(ConversionDriver(console, definitions, names, comparison, statement, RunMode::kKeyPrompt).run(),
              c.end);
    // The driver closes nothing itself: NAMES.H is still open after a conversion.
    EXPECT_EQ(program.files.open_handles(), c.end == RunEnd::kConverted ? 2 : 0);
    definitions.close();
    names.close();
  }
}

TEST(ConversionDriverTest, WholeFilesGiveTheirNamesHStandardOutputStandardErrorAndExitCode) {
  const textfile::testing::WholeFileCases& all = textfile::testing::whole_file_cases();
  ASSERT_FALSE(all.cases.empty());
  for (const textfile::testing::WholeFileCase& c : all.cases) {
    SCOPED_TRACE(c.name);
    Conversion run = convert(c.defs);
    EXPECT_EQ(run.names, kNamesHeaders + c.names);
    EXPECT_EQ(run.standard_error, warning_of(c));
    if (c.error) {
      const textfile::testing::ReportedStatement& at = all.statement(c.statement);
      EXPECT_EQ(run.standard_output,
                shown(at.lines_shown) + written_report(static_cast<errors::ErrorCode>(*c.error), at.location));
      EXPECT_EQ(run.exit_code, *c.error);
    } else {
      EXPECT_EQ(run.standard_output, shown(kAllLines));
      EXPECT_EQ(run.exit_code, 0);
    }
  }
}

// The write requests on NAMES.H among `events`, as the host logs them.
std::vector<std::string> names_writes(std::vector<std::string>::const_iterator first,
                                      std::vector<std::string>::const_iterator last) {
  std::vector<std::string> writes;
  for (; first != last; ++first) {
    if (first->rfind("files: write NAMES.H ", 0) == 0) writes.push_back(*first);
  }
  return writes;
}

std::string names_write_of(std::size_t bytes) {
  return "files: write NAMES.H " + std::to_string(bytes) + " -> " + std::to_string(bytes);
}

TEST(ConversionDriverTest, WholeFilesReachNamesHInBlocksWhileConvertingAndTheLastBytesAtTheEnd) {
  // A block goes out when the byte after it arrives: during the conversion
  // NAMES.H receives every block but the one with its last byte, which goes
  // out after the closing lines or the report.
  for (const textfile::testing::WholeFileCase& c : textfile::testing::whole_file_cases().cases) {
    SCOPED_TRACE(c.name);
    MemoryProgram program;
    program.files.add_file("DEFS.CON", c.defs);
    program.run();
    const std::vector<std::string>& events = program.log.events();
    auto converting =
        std::find(events.begin(), events.end(), "stdout: " + std::string(text::kConverting) + "\r\n");
    ASSERT_NE(converting, events.end());
    auto ending = std::find_if(converting + 1, events.end(),
                               [](const std::string& e) { return e.rfind("stdout: ", 0) == 0; });
    ASSERT_NE(ending, events.end());
    std::size_t total = kNamesHeaders.size() + c.names.size();
    std::size_t blocks = (total - 1) / 512;
    EXPECT_EQ(names_writes(converting, ending), std::vector<std::string>(blocks, names_write_of(512)));
    EXPECT_EQ(names_writes(ending, events.end()), std::vector<std::string>{names_write_of(total - blocks * 512)});
  }
}

TEST(ConversionDriverTest, NothingIsReadAfterTheStopMarker) {
  // The stop marker ends the first block; the second block, which any
  // further read_item() or end_of_data_test() would read, cannot be read.
  MemoryProgram program;
  program.files.add_file("DEFS.CON", "define A 1\r\n// EOF\r\n" + std::string(600, 'z'));
  program.files.fail_reads_at("DEFS.CON", 512, host::FileCondition::kHardwareFault);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.standard.output, shown(kAllLines));
  EXPECT_EQ(program.names(), kNamesHeaders + "#define A 1\r\n");
  // The large request that takes in the second block fails; the first
  // block alone, read again, holds the stop marker.
  std::vector<host::memory::RequestRecord> reads = program.files.log_of(Request::kRead);
  ASSERT_EQ(reads.size(), 2U);
  EXPECT_EQ(reads[1].asked, 512U);
  EXPECT_EQ(reads[1].done, 512U);
}

TEST(ConversionDriverTest, AnExistingNamesHIsReplaced) {
  MemoryProgram program;
  program.files.add_file("DEFS.CON", "define NEW 1\r\n");
  program.files.add_file("NAMES.H", kNamesHeaders + std::string(2000, 'o'));
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.names(), kNamesHeaders + "#define NEW 1\r\n");
}

TEST(ConversionDriverTest, FirstSixTestIsAPrefixTestWhereCaseAndBlanksCount) {
  struct Case {
    std::string item;
    std::string word;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"define", "define", true},    {"define X 1", "define", true},  {"defined", "define", true},
      {"defin", "define", false},    {"Define", "define", false},     {"DEFINE", "define", false},
      {" define", "define", false},  {"", "define", false},           {"definf", "define", false},
      {"// EOF", "// EOF", true},    {"// EOF here", "// EOF", true}, {"// EOFX", "// EOF", true},
      {"//EOF", "// EOF", false},    {"// eof", "// EOF", false},     {"// EO", "// EOF", false},
      {"define\0"s, "define", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item + " / " + c.word);
    EXPECT_EQ(first_six_equal(c.item, c.word), c.equal);
  }
}

// One failure of each statement of the driver that can fail, in the order
// the driver runs them, with what the run then shows: the message lines
// before the report, and the report.
struct FailingStep {
  const char* statement;  // as the whole-file cases name it
  std::string defs;       // empty: no DEFS.CON
  std::function<void(host::memory::MemoryFileSystem&)> prepare;
  int exit_code;  // the number of the error reported
  std::uint16_t location;
  std::size_t lines_shown;
  const char* report;
};

std::vector<FailingStep> failing_steps() {
  std::string many_defines;
  for (int i = 0; i < 40; ++i) many_defines += "define NAME_" + std::to_string(i) + " 1234567890\r\n";
  using host::FileCondition;
  using FS = host::memory::MemoryFileSystem;
  return {
      {"open_definitions", "", nullptr, 53, 0x0047, 4,
       "\r\nFile not found in module KORVIDAL at address 1A2B:0047\r\n"},
      {"open_names", "define A 1\r\n",
       [](FS& files) { files.fail_next(Request::kOpenWrite, "NAMES.H", FileCondition::kAccessRefused); }, 75,
       0x0065, 5, "\r\nPath/File access error in module KORVIDAL at address 1A2B:0065\r\n"},
      {"read_item", "   ", nullptr, 62, 0x00A3, 6,
       "\r\nInput past end of file in module KORVIDAL at address 1A2B:00A3\r\n"},
      {"write_define", many_defines, [](FS& files) { files.limit_space(600); }, 61, 0x00D9, 6,
       "\r\nDisk full in module KORVIDAL at address 1A2B:00D9\r\n"},
      // The define line fills the first block; the End-of-data test after
      // it reads the second, which fails.
      {"end_of_data_test", "define A " + std::string(512 - 11, '1') + "\r\nx\r\n",
       [](FS& files) { files.fail_reads_at("DEFS.CON", 512, FileCondition::kHardwareFault); }, 57, 0x0101, 6,
       "\r\nDevice I/O error in module KORVIDAL at address 1A2B:0101\r\n"},
      {"normal_end", "define A 1\r\n", [](FS& files) { files.limit_space(50); }, 61, 0x0121, 8,
       "\r\nDisk full in module KORVIDAL at address 1A2B:0121\r\n"},
  };
}

// The standard output of a run that fails as `step` says.
std::string failed_run(const FailingStep& step) {
  MemoryProgram program;
  if (!step.defs.empty()) program.files.add_file("DEFS.CON", step.defs);
  if (step.prepare) step.prepare(program.files);
  EXPECT_EQ(program.run(), step.exit_code);
  return program.standard.output;
}

// Each statement that the whole-file cases name fails for real: its report
// carries the location the cases give, after as many lines as they say,
// and both are the fixed values written out above.
TEST(ConversionDriverTest, StatementsOfTheCasesReportTheDriversLocations) {
  const textfile::testing::WholeFileCases& all = textfile::testing::whole_file_cases();
  const std::vector<FailingStep> steps = failing_steps();
  EXPECT_EQ(all.statements.size(), steps.size());
  for (const FailingStep& step : steps) {
    SCOPED_TRACE(step.statement);
    EXPECT_EQ(failed_run(step), shown(step.lines_shown) + step.report);
    const textfile::testing::ReportedStatement& s = all.statement(step.statement);
    EXPECT_EQ(s.location, step.location);
    EXPECT_EQ(s.lines_shown, step.lines_shown);
  }
}

TEST(ConversionDriverTest, EachFailingStepReportsItsOwnLocationGrowingWithTheSteps) {
  std::vector<std::string> locations;
  for (const FailingStep& step : failing_steps()) {
    SCOPED_TRACE(step.statement);
    const std::string out = failed_run(step);
    // The report is the last line: "... at address BBBB:LLLL" and CR LF.
    ASSERT_GE(out.size(), 11U);
    ASSERT_EQ(out.substr(out.size() - 2), "\r\n");
    ASSERT_EQ(out.substr(out.size() - 7, 1), ":");
    EXPECT_EQ(out.substr(out.size() - 11, 4), "1A2B");
    locations.push_back(out.substr(out.size() - 6, 4));
  }
  for (std::size_t i = 1; i < locations.size(); ++i) {
    EXPECT_LT(locations[i - 1], locations[i]) << "steps " << i - 1 << " and " << i;
  }
}

}  // namespace
}  // namespace korvidal::app
