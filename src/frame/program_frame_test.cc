/*
 * Runs the whole program against in-memory host services and checks what it leaves behind: output,
 * prompts, files and terminal state. A test prepares a MemoryProgram, calls run(), then reads what
 * the services recorded. Standard input and output count as redirected unless a test says
 * otherwise, and then the message lines appear in standard.output. With output on the console
 * those lines go to the screen, so standard.output holds just the error reports and the exit
 * prompt. Leaving out DEFS.CON is the usual way to provoke an error.
 */
#include "frame/program_frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/statement_locations.h"
#include "app/testing/program_output.h"
#include "frame/error_report.h"
#include "frame/testing/memory_program.h"

namespace korvidal::frame {
namespace {

using app::testing::kAllLines;
using app::testing::kNamesHeaders;
using app::testing::kUpToConverting;
using app::testing::kUpToOpeningDefinitions;
using app::testing::kUpToPrompt;
using app::testing::shown;
using host::KeyEntry;
using testing::MemoryProgram;
namespace location = app::location;

const std::string kExitPrompt = "\r\nHit any key to return to system\r\n";
const KeyEntry kKeyA{'a', 0x1E};

// A program whose standard input and output are both the console: the key
// comes from the keyboard and the lines go to the screen.
void use_console(MemoryProgram& program, KeyEntry key = kKeyA) {
  program.standard.output_console = true;
  program.standard.input_console = true;
  // With no redirected input left, the key can come only from the keyboard.
  program.standard.input.clear();
  program.terminal.keyboard = true;
  program.terminal.keys_during_wait.push_back(key);
}

// Takes the load base from the program under test, so the expected address follows whatever base
// the test has set.
std::string report(const MemoryProgram& program, ErrorCode code, std::uint16_t statement) {
  return report_bytes(code, program.system.base, statement);
}

TEST(ProgramFrameTest, ErrorOnTheConsoleEndsWithTheExitPrompt) {
  MemoryProgram program;
  use_console(program);
  EXPECT_EQ(program.run(), 0);  // DEFS.CON is missing
  EXPECT_EQ(program.standard.output, report(program, error::kFileNotFound, location::kOpenDefinitions) + kExitPrompt);
  EXPECT_EQ(program.system.pauses, 1);
  EXPECT_EQ(program.terminal.discards(), 1);
  EXPECT_EQ(program.terminal.waits(), 2);  // the key prompt, then the exit prompt
  EXPECT_TRUE(program.terminal.put_back_done());
  EXPECT_FALSE(program.system.taken_over);
  EXPECT_FALSE(program.files.exists("NAMES.H"));
}

TEST(ProgramFrameTest, ExitPromptOnlyAfterAnErrorWithNeitherHandleRedirected) {
  struct Case {
    const char* what;
    bool output_console;
    bool input_console;
    bool defs_present;
    char key;
    bool prompt;
  };
  // The prompt needs three things at once: an error, console output and console input. Rows two to
  // four each lack a console handle; the last three have both handles but end without an error.
  const std::vector<Case> cases = {
      {"error, both on the console", true, true, false, 'a', true},
      {"error, standard input redirected", true, false, false, 'a', false},
      {"error, standard output redirected", false, true, false, 'a', false},
      {"error, both redirected", false, false, false, 'a', false},
      {"normal end on the console", true, true, true, 'a', false},
      {"quit with x on the console", true, true, false, 'x', false},
      {"quit with X on the console", true, true, false, 'X', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProgram program;
    if (c.defs_present) program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.standard.output_console = c.output_console;
    program.standard.input_console = c.input_console;
    program.standard.input = std::string(1, c.key);
    program.terminal.keyboard = true;
    // The key prompt always waits on the keyboard; the key itself comes
    // from the keyboard only when standard input is the console.
    program.terminal.keys_during_wait.push_back(c.input_console ? KeyEntry{static_cast<std::uint8_t>(c.key), 0x1E}
                                                                : KeyEntry{0, 0});
    EXPECT_EQ(program.run(), 0);
    const std::string& out = program.standard.output;
    // The size is checked first because the subtraction is unsigned: for output shorter than the
    // prompt it would wrap, and compare() would throw.
    bool ends_with_prompt = out.size() >= kExitPrompt.size() &&
                            out.compare(out.size() - kExitPrompt.size(), kExitPrompt.size(), kExitPrompt) == 0;
    EXPECT_EQ(ends_with_prompt, c.prompt) << ::testing::PrintToString(out);
    EXPECT_EQ(program.system.pauses, c.prompt ? 1 : 0);
    EXPECT_EQ(program.terminal.discards(), c.prompt ? 1 : 0);
    // The key prompt accounts for one wait in each case; the exit prompt adds the second.
    EXPECT_EQ(program.terminal.waits(), c.prompt ? 2 : 1);
  }
}

TEST(ProgramFrameTest, FailureWhileClosingAfterAnErrorGivesASecondReportAtTheSameLocation) {
  for (bool console : {false, true}) {
    SCOPED_TRACE(console ? "console" : "redirected");
    MemoryProgram program;
    if (console) use_console(program);
    program.system.base = 0xBEEF;
    program.files.add_file("DEFS.CON", "define A 1\r\n   ");  // 62 after the first item
    program.files.limit_space(10);                            // 61 when NAMES.H is written out
    EXPECT_EQ(program.run(), 0);
    // Both reports carry 00A3: the failure while closing is reported at the location of the error
    // that started the ending, not at one of its own.
    std::string reports = "\r\nInput past end of file in module KORVIDAL at address BEEF:00A3\r\n"
                          "\r\nDisk full in module KORVIDAL at address BEEF:00A3\r\n";
    // The exit prompt comes once, after the second report, not after each.
    EXPECT_EQ(program.standard.output, console ? reports + kExitPrompt : shown(kUpToConverting) + reports);
    // The ten bytes that fitted stay in the file; the failed write does not remove them.
    EXPECT_EQ(program.names(), kNamesHeaders.substr(0, 10));
    EXPECT_EQ(program.files.open_handles(), 0);
    EXPECT_EQ(program.terminal.discards(), console ? 1 : 0);
  }
}

TEST(ProgramFrameTest, FullDiskAtTheFinalWriteOutComesAfterTheClosingLines) {
  MemoryProgram program;
  use_console(program);
  program.files.add_file("DEFS.CON", "define A 1\r\n");
  // The limit is not noticed while converting: the error carries the normal-end location, after
  // the closing lines are shown.
  program.files.limit_space(20);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.standard.output, report(program, error::kDiskFull, location::kNormalEnd) + kExitPrompt);
  // The closing text is already on the screen, which proves that it came before the report.
  EXPECT_EQ(program.terminal.row_text(8).substr(0, 32), "for LameDuke and my Vellumark TC");
  EXPECT_EQ(program.names(), kNamesHeaders.substr(0, 20));
}

TEST(ProgramFrameTest, No87EntryIsEchoedBeforeAnythingElse) {
  struct Case {
    std::optional<std::string> value;
    std::string echoed;
  };
  // Leading spaces go but trailing ones stay, so "  two words " becomes "two words ". A value with
  // nothing left after the skipping prints no line end either, just like a missing entry.
  const std::vector<Case> cases = {
      {"  word", "word\r\n"},
      {"word", "word\r\n"},
      {"  two words ", "two words \r\n"},
      {"\tword", "\tword\r\n"},  // only spaces are skipped
      {"   ", ""},
      {"", ""},
      {std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("(no entry)"));
    MemoryProgram program;
    if (c.value) program.system.environment["NO87"] = *c.value;
    // Quitting at the key prompt keeps the expected output down to the echo and the first lines.
    program.standard.input = "x";
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.standard.output, c.echoed + shown(kUpToPrompt));
  }
}

TEST(ProgramFrameTest, QuitKeyTouchesNoFile) {
  // In "xa" the first byte alone decides; the rest of the input is not looked at.
  for (std::string key : {"x", "X", "xa"}) {
    SCOPED_TRACE(key);
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.files.add_file("NAMES.H", "#define OLD 1\r\n");
    program.standard.input = key;
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.standard.output, shown(kUpToPrompt));
    // An empty log is stricter than an unchanged NAMES.H: not even an attempt to open a file is
    // allowed.
    EXPECT_TRUE(program.files.log().empty());
    EXPECT_EQ(program.names(), "#define OLD 1\r\n");
  }
}

TEST(ProgramFrameTest, QuitKeyFromTheKeyboard) {
  for (std::uint8_t key : {std::uint8_t{'x'}, std::uint8_t{'X'}}) {
    SCOPED_TRACE(key);
    MemoryProgram program;
    use_console(program, KeyEntry{key, 0x2D});
    EXPECT_EQ(program.run(), 0);
    EXPECT_TRUE(program.files.log().empty());
    // The lines went to the screen and no error was reported, so nothing reaches standard output.
    EXPECT_EQ(program.standard.output, "");
  }
}

TEST(ProgramFrameTest, OtherKeysStartTheConversion) {
  // The NUL key is built with a count because the literal "\0" would give an empty string, which
  // means end of input. 0xD8 is 'X' (0x58) with the top bit set and 0x18 is Ctrl-X, so the quit
  // test must compare the whole byte.
  for (const std::string& key : std::vector<std::string>{"y", " ", "\r", std::string(1, '\0'), "\xD8", "\x18"}) {
    SCOPED_TRACE(::testing::PrintToString(key));
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.standard.input = key;
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.standard.output, shown(kAllLines));
    EXPECT_EQ(program.names(), kNamesHeaders + "#define A 1\r\n");
  }
}

TEST(ProgramFrameTest, EndOfRedirectedInputIsANormalEndBeforeAnyFile) {
  for (bool output_console : {false, true}) {
    SCOPED_TRACE(output_console ? "output on the console" : "output redirected");
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    // No byte at all is the end of the input, which ends the run like a quit key and not as an
    // error.
    program.standard.input.clear();
    program.standard.output_console = output_console;
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.standard.output, output_console ? "" : shown(kUpToPrompt));
    EXPECT_TRUE(program.files.log().empty());
    EXPECT_FALSE(program.files.exists("NAMES.H"));
    EXPECT_EQ(program.terminal.discards(), 0);  // no exit prompt
  }
}

TEST(ProgramFrameTest, MissingDefsConReportIsTheLastOutputWhenRedirected) {
  MemoryProgram program;
  program.system.base = 0x0A1F;
  EXPECT_EQ(program.run(), 0);
  // The address is spelled out instead of taken from report(), so a change to the location
  // constant for opening the definitions fails here.
  EXPECT_EQ(program.standard.output,
            shown(kUpToOpeningDefinitions) + "\r\nFile not found in module KORVIDAL at address 0A1F:0047\r\n");
}

}  // namespace
}  // namespace korvidal::frame
