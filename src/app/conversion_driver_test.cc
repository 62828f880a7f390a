#include "app/conversion_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/statement_locations.h"
#include "app/testing/program_output.h"
#include "errors/error_report.h"
#include "app/testing/memory_program.h"
#include "textfile/file_channels.h"
#include "textfile/names_writer.h"

namespace korvidal::app {
namespace {

using namespace std::string_literals;
using app::testing::MemoryProgram;
using host::memory::Request;
using testing::kAllLines;
using testing::kNamesHeaders;
using testing::kUpToConverting;
using testing::shown;

struct Conversion {
  int exit_code;
  std::string names;
  std::string standard_output;
};

Conversion convert(const std::string& defs) {
  MemoryProgram program;
  program.files.add_file("DEFS.CON", defs);
  int exit_code = program.run();
  return Conversion{exit_code, program.names(), program.standard.output};
}

std::string report(errors::ErrorCode code, std::uint16_t statement) {
  return errors::report_bytes(code, MemoryProgram().system.base, statement);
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
    console::Console console(program.standard, program.terminal, program.terminal, program.terminal, program.system);
    console.start();
    textfile::FileChannels channels(program.files);
    StatementRegister statement;
    EXPECT_EQ(ConversionDriver(console, channels, statement).run(), c.end);
    // The driver closes nothing itself: NAMES.H is still open after a conversion.
    EXPECT_EQ(program.files.open_handles(), c.end == RunEnd::kConverted ? 2 : 0);
    textfile::close_all(channels);
  }
}

TEST(ConversionDriverTest, EachKindOfLineContributesItsDefineLine) {
  struct Case {
    std::string line;     // one line of DEFS.CON, before its CR LF
    std::string written;  // what it adds to NAMES.H
    bool stops;           // nothing after it is converted
  };
  const std::vector<Case> cases = {
      {"define GREEN 1", "#define GREEN 1\r\n", false},
      {"   define RED 2  ", "#define RED 2\r\n", false},
      {"\tdefine BLUE 3", "#define BLUE 3\r\n", false},
      {"define GREY 4\t", "#define GREY 4\t\r\n", false},
      {"defined ABC 5", "#defined ABC 5\r\n", false},
      {"Define PINK 6", "", false},
      {"definitely 7", "", false},
      {"defin", "", false},
      {"", "", false},
      {"    ", "", false},
      {"// a comment", "", false},
      {"define A 1, 2", "#define A 1\r\n", false},
      {"\"define Q\" 9", "#define Q\r\n", false},
      {"define \xC4\xD6 \x80\xFF", "#define \xC4\xD6 \x80\xFF\r\n", false},
      {"// EOF", "", true},
      {"  // EOF here", "", true},
      {"// EOF, define X 1", "", true},
      {"//EOF", "", false},
      {"// eof", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Conversion run = convert("define FIRST 0\r\n" + c.line + "\r\ndefine AFTER 9\r\n");
    std::string after = c.stops ? "" : "#define AFTER 9\r\n";
    EXPECT_EQ(run.names, kNamesHeaders + "#define FIRST 0\r\n" + c.written + after);
    EXPECT_EQ(run.standard_output, shown(kAllLines));
    EXPECT_EQ(run.exit_code, 0);
  }
}

TEST(ConversionDriverTest, WholeFilesGiveTheirNamesH) {
  const std::string end_62 = shown(kUpToConverting) + report(errors::error::kInputPastEndOfFile, location::kReadItem);
  const std::string normal = shown(kAllLines);
  struct Case {
    const char* what;
    std::string defs;
    std::string defines;  // NAMES.H after the header lines
    std::string standard_output;
    int exit_code = 0;
  };
  const std::vector<Case> cases = {
      {"empty", "", "", end_62, errors::error::kInputPastEndOfFile},
      {"only spaces", "     ", "", end_62, errors::error::kInputPastEndOfFile},
      {"starts with Ctrl-Z", "\x1A" "define A 1\r\n", "", end_62, errors::error::kInputPastEndOfFile},
      {"no define items", "// nothing\r\n#include x\r\n", "", normal},
      {"last line without line end", "define A 1\r\ndefine B 2", "#define A 1\r\n#define B 2\r\n", normal},
      {"Ctrl-Z after the last line end", "define A 1\r\n\x1A", "#define A 1\r\n", normal},
      {"Ctrl-Z right after the last line", "define A 1\x1A", "#define A 1\r\n", normal},
      {"Ctrl-Z in the middle", "define A 1\r\ndefine B\x1A 2\r\ndefine C 3\r\n", "#define A 1\r\n#define B\r\n",
       normal},
      {"spaces after the last line end", "define A 1\r\n   ", "#define A 1\r\n", end_62, errors::error::kInputPastEndOfFile},
      {"empty line at the end", "define A 1\r\n\r\n", "#define A 1\r\n", normal},
      {"lone line feeds", "define A 1\ndefine B 2\n", "#define A 1define B 2\r\n", normal},
      {"lone carriage returns", "define A 1\rdefine B 2\r", "#define A 1\r\n#define B 2\r\n", normal},
      {"stop marker", "define A 1\r\n// EOF\r\ndefine B 2\r\n", "#define A 1\r\n", normal},
      {"stop marker as the last item", "define A 1\r\n// EOF", "#define A 1\r\n", normal},
      {"quoted items and commas", "\"define Q\",define R 1,\"x\"\r\n", "#define Q\r\n#define R 1\r\n", normal},
      {"a typical script",
       "// Editart names\r\n"
       "define ORANGE 12\r\n"
       "   define APPLE  13   \r\n"
       "definecolor 5\r\n"
       "\r\n"
       "gamestartup 1 2 3\r\n"
       "define LAST 99\r\n"
       "// EOF\r\n"
       "define NEVER 0\r\n",
       "#define ORANGE 12\r\n#define APPLE  13\r\n#definecolor 5\r\n#define LAST 99\r\n", normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Conversion run = convert(c.defs);
    EXPECT_EQ(run.names, kNamesHeaders + c.defines);
    EXPECT_EQ(run.standard_output, c.standard_output);
    EXPECT_EQ(run.exit_code, c.exit_code);
  }
}

TEST(ConversionDriverTest, NothingIsReadAfterTheStopMarker) {
  // The stop marker ends the first block; the next block would be read by
  // any further Read item or End-of-data test, and that read fails.
  MemoryProgram program;
  program.files.add_file("DEFS.CON", "define A 1\r\n// EOF\r\n" + std::string(600, 'z'));
  program.files.fail_next(Request::kRead, "DEFS.CON", host::FileCondition::kHardwareFault, 1);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.standard.output, shown(kAllLines));
  EXPECT_EQ(program.names(), kNamesHeaders + "#define A 1\r\n");
  EXPECT_EQ(program.files.log_of(Request::kRead).size(), 1U);
}

TEST(ConversionDriverTest, AnExistingNamesHIsReplaced) {
  MemoryProgram program;
  program.files.add_file("DEFS.CON", "define NEW 1\r\n");
  program.files.add_file("NAMES.H", kNamesHeaders + std::string(2000, 'o'));
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.names(), kNamesHeaders + "#define NEW 1\r\n");
}

TEST(ConversionDriverTest, LongItemsAreConvertedWhole) {
  for (std::size_t length : {300U, 5000U, 32766U}) {
    SCOPED_TRACE(length);
    std::string long_define = "define LONG " + std::string(length - 12, 'L');
    Conversion run = convert(long_define + "\r\n" + "define SHORT 1\r\n");
    EXPECT_EQ(run.names, kNamesHeaders + "#" + long_define + "\r\n#define SHORT 1\r\n");
    EXPECT_EQ(run.standard_output, shown(kAllLines));
  }
}

TEST(ConversionDriverTest, ItemOverTheLimitEndsTheConversionWithWhatCameBefore) {
  Conversion run = convert("define FIRST 1\r\n" + std::string(32767, 'L') + "\r\ndefine AFTER 2\r\n");
  EXPECT_EQ(run.names, kNamesHeaders + "#define FIRST 1\r\n");
  EXPECT_EQ(run.standard_output,
            shown(kUpToConverting) + report(errors::error::kIllegalFunctionCall, location::kReadItem));
  EXPECT_EQ(run.exit_code, errors::error::kIllegalFunctionCall);
}

TEST(ConversionDriverTest, FirstSixTestIsAPrefixTestWhereCaseAndBlanksCount) {
  struct Case {
    std::string item;
    std::string word;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"define", "define", true},
      {"define X 1", "define", true},
      {"defined", "define", true},
      {"defin", "define", false},
      {"Define", "define", false},
      {"DEFINE", "define", false},
      {" define", "define", false},
      {"", "define", false},
      {"definf", "define", false},
      {"// EOF", "// EOF", true},
      {"// EOF here", "// EOF", true},
      {"// EOFX", "// EOF", true},
      {"//EOF", "// EOF", false},
      {"// eof", "// EOF", false},
      {"// EO", "// EOF", false},
      {"define\0"s, "define", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item + " / " + c.word);
    EXPECT_EQ(first_six_equal(c.item, c.word), c.equal);
  }
}

TEST(ConversionDriverTest, EachFailingStepReportsItsOwnLocationGrowingWithTheSteps) {
  std::string many_defines;
  for (int i = 0; i < 40; ++i) many_defines += "define NAME_" + std::to_string(i) + " 1234567890\r\n";
  struct Step {
    const char* what;
    std::string defs;  // empty: no DEFS.CON
    std::function<void(host::memory::MemoryFileSystem&)> prepare;
    int exit_code;  // the number of the error reported
  };
  using host::FileCondition;
  using FS = host::memory::MemoryFileSystem;
  const std::vector<Step> steps = {
      {"open DEFS.CON", "", nullptr, 53},
      {"open NAMES.H", "define A 1\r\n",
       [](FS& files) { files.fail_next(Request::kOpenWrite, "NAMES.H", FileCondition::kAccessRefused); }, 75},
      {"read an item", "   ", nullptr, 62},
      {"write the define line", many_defines, [](FS& files) { files.limit_space(600); }, 61},
      {"end-of-data test", "define A 1\r\n",
       [](FS& files) { files.fail_next(Request::kRead, "DEFS.CON", FileCondition::kHardwareFault, 1); }, 57},
      {"normal end: NAMES.H written out", "define A 1\r\n", [](FS& files) { files.limit_space(50); }, 61},
  };
  std::vector<std::string> locations;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    MemoryProgram program;
    if (!step.defs.empty()) program.files.add_file("DEFS.CON", step.defs);
    if (step.prepare) step.prepare(program.files);
    EXPECT_EQ(program.run(), step.exit_code);
    const std::string& out = program.standard.output;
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
