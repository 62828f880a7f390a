#include "app/program.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/testing/memory_program.h"
#include "app/testing/program_output.h"
#include "app/texts.h"

namespace korvidal::app {

using errors::ErrorCode;
namespace error = errors::error;
namespace {

using app::testing::kAllLines;
using app::testing::kNamesHeaders;
using app::testing::kUpToConverting;
using app::testing::kUpToOpeningDefinitions;
using app::testing::kUpToOpeningNames;
using app::testing::kUpToPrompt;
using app::testing::shown;
using app::testing::written_report;
using host::KeyEntry;
using host::memory::Request;
using testing::MemoryProgram;

using app::testing::kExitPrompt;
// A key other than x and X, so a run given it goes on past the key prompt to the conversion.
const KeyEntry kKeyA{'a', 0x1E};

TEST(ProgramTest, ErrorOnTheConsoleEndsWithTheExitPrompt) {
  MemoryProgram program;
  program.use_console(kKeyA);
  EXPECT_EQ(program.run(), error::kFileNotFound);  // DEFS.CON is missing
  // The report and the prompt are the system's own console output, not
  // cells of the screen.
  EXPECT_EQ(program.terminal.direct_output(), written_report(error::kFileNotFound, "0047") + kExitPrompt);
  EXPECT_EQ(program.standard.output, "");
  EXPECT_EQ(program.system.pauses, 1);
  EXPECT_EQ(program.terminal.discards(), 1);
  EXPECT_EQ(program.terminal.waits(), 2);  // the key prompt, then the exit prompt
  EXPECT_TRUE(program.terminal.put_back_done());
  EXPECT_FALSE(program.system.taken_over);
  EXPECT_FALSE(program.files.exists("NAMES.H"));
}

// The exit prompt needs three things at once: an error, standard output on the console and
// standard input on the console. Each row drops one or more of them, except the second, which
// keeps all three on a terminal without control sequences and still expects the prompt.
TEST(ProgramTest, ExitPromptOnlyAfterAnErrorWithNeitherHandleRedirected) {
  struct Case {
    const char* what;
    // Whether the handle is the console, which is not the same as where the text ends up: with
    // `screen` false, even console output is expected in standard.output.
    bool output_console;
    bool input_console;
    bool defs_present;
    char key;
    bool prompt;
    bool screen = true;  // the terminal takes control sequences
  };
  const std::vector<Case> cases = {
      {"error, both on the console", true, true, false, 'a', true},
      {"error, both on a terminal that takes no control sequences", true, true, false, 'a', true, false},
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
    // The quit rows leave DEFS.CON out on purpose: their exit code 0 shows that the program ended
    // before it tried to open the file.
    if (c.defs_present) program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.standard.output_console = c.output_console;
    program.standard.input_console = c.input_console;
    // Set in every row but read only where standard input is redirected; on the console the key
    // comes from the terminal's queue filled below.
    program.standard.input = std::string(1, c.key);
    program.terminal.present = true;
    program.terminal.addressable = c.screen;
    // The key prompt always waits on the keyboard; the key itself comes
    // from the keyboard only when standard input is the console.
    program.terminal.keys_during_wait.push_back(c.input_console ? KeyEntry{static_cast<std::uint8_t>(c.key), 0x1E}
                                                                : KeyEntry{0, 0});
    // The condition groups as (defs_present || key != 'a'), so a row expects 53 only when the
    // conversion starts and finds no DEFS.CON.
    EXPECT_EQ(program.run(), c.defs_present || c.key != 'a' ? 0 : error::kFileNotFound);
    // Reports and the prompt go to the screen as the system's own output
    // where the lines go to the screen, to standard output otherwise.
    bool on_screen = c.output_console && c.screen;
    const std::string& out = on_screen ? program.terminal.direct_output() : program.standard.output;
    if (on_screen) {
      EXPECT_EQ(program.standard.output, "");
    }
    // The size test must come first: with output shorter than the prompt the subtraction would
    // wrap around, and compare() would throw std::out_of_range instead of giving a plain mismatch.
    bool ends_with_prompt = out.size() >= kExitPrompt.size() &&
                            out.compare(out.size() - kExitPrompt.size(), kExitPrompt.size(), kExitPrompt) == 0;
    EXPECT_EQ(ends_with_prompt, c.prompt) << ::testing::PrintToString(out);
    EXPECT_EQ(program.system.pauses, c.prompt ? 1 : 0);
    EXPECT_EQ(program.terminal.discards(), c.prompt ? 1 : 0);
    // The key prompt is one wait in every row, the quit rows included; the exit prompt adds the
    // second.
    EXPECT_EQ(program.terminal.waits(), c.prompt ? 2 : 1);
  }
}

// A console window of the program's own stays after a conversion, with its
// one line, until a key; in every other case the program ends as before.
TEST(ProgramTest, OwnConsoleWindowStaysOnlyAfterAConversionWithTheKeyPrompt) {
  struct Case {
    const char* what;
    RunMode mode;
    bool own_window;
    bool output_console;
    bool input_console;
    std::uint8_t key;
    const char* defs;  // nullptr: no DEFS.CON
    bool held;
    bool hang_up = false;
    std::size_t disk_space = 0;  // 0: no limit
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"conversion",                          RunMode::kKeyPrompt, true,  true,  true,  'a', "define A 1\r\n", true},
      {"conversion, console shared",          RunMode::kKeyPrompt, false, true,  true,  'a', "define A 1\r\n", false},
      {"x at the prompt",                     RunMode::kKeyPrompt, true,  true,  true,  'x', "define A 1\r\n", false},
      {"error: the exit prompt waits",        RunMode::kKeyPrompt, true,  true,  true,  'a', nullptr,          false},
      {"disk full at the last write-out",     RunMode::kKeyPrompt, true,  true,  true,  'a', "define A 1\r\n", false,
       false, 20},
      {"standard output redirected",          RunMode::kKeyPrompt, true,  false, true,  'a', "define A 1\r\n", false},
      {"standard input redirected",           RunMode::kKeyPrompt, true,  true,  false, 'a', "define A 1\r\n", false},
      {"the keyboard went away at the wait",  RunMode::kKeyPrompt, true,  true,  true,  'a', "define A 1\r\n", false,
       true},
      {"batch",                               RunMode::kBatch,     true,  true,  true,  'a', "define A 1\r\n", false},
      {"check",                               RunMode::kCheck,     true,  true,  true,  'a', "define A 1\r\n", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProgram program;
    if (c.defs != nullptr) program.files.add_file("DEFS.CON", c.defs);
    if (c.disk_space != 0) program.files.limit_space(c.disk_space);
    program.use_console(KeyEntry{c.key, 0x1E});
    program.standard.output_console = c.output_console;
    program.standard.input_console = c.input_console;
    program.standard.input = std::string(1, static_cast<char>(c.key));
    program.terminal.hang_up_at_wait = c.hang_up;
    program.terminal.own_window = c.own_window;
    program.run(c.mode);
    EXPECT_EQ(program.terminal.held_with(), c.held ? text::kCloseWindow : "");
    if (c.held) {
      // After the closing lines and after the console is put back; the
      // settings taken over for the run go back last, once the key is in.
      const std::vector<std::string> end = {
          "terminal: put back",
          "terminal: hold the window with " + std::string(text::kCloseWindow),
          "system: put back settings",
      };
      EXPECT_EQ(program.log.from("terminal: put back"), end);
      EXPECT_EQ(program.terminal.row_text(8).substr(0, 32), "for LameDuke and my Vellumark TC");
      EXPECT_EQ(program.names(), kNamesHeaders + "#define A 1\r\n");
    }
  }
}

// The warning about line ends comes in a window of the program's own before
// the window's last line, and the window then stays after an error too, so
// that the warning can be read once the exit prompt's key is in.
TEST(ProgramTest, OwnConsoleWindowStaysAfterTheLineEndWarningAlsoAfterAnError) {
  struct Case {
    const char* what;
    std::size_t disk_space;  // 0: no limit
    int exit_code;
  };
  const std::vector<Case> cases = {
      {"conversion", 0, 0},
      {"disk full at the last write-out", 20, 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\ndefine B 2\n");
    if (c.disk_space != 0) program.files.limit_space(c.disk_space);
    program.use_console(kKeyA);
    program.terminal.own_window = true;
    EXPECT_EQ(program.run(), c.exit_code);
    const std::vector<std::string> end = {
        "terminal: put back",
        "stderr: " + std::string(text::kBareLineFeedWarning),
        "terminal: hold the window with " + std::string(text::kCloseWindow),
        "system: put back settings",
    };
    EXPECT_EQ(program.log.from("terminal: put back"), end);
  }
}

// Two faults in one run: blanks after the last item make the next read fail with 62, and closing
// then fails with 61 because NAMES.H does not fit. The second report repeats 00A3, the location of
// the failed read, and not that of the normal end, 0121.
TEST(ProgramTest, FailureWhileClosingAfterAnErrorGivesASecondReportAtTheSameLocation) {
  for (bool console : {false, true}) {
    SCOPED_TRACE(console ? "console" : "redirected");
    MemoryProgram program;
    if (console) program.use_console(kKeyA);
    // A base other than the 1A2B seen elsewhere, so that a report with a fixed base would not
    // match the literal text below.
    program.system.base = 0xBEEF;
    program.files.add_file("DEFS.CON", "define A 1\r\n   ");  // 62 after the first item
    program.files.limit_space(10);                            // 61 when NAMES.H is written out
    EXPECT_EQ(program.run(), error::kInputPastEndOfFile);     // the first error, not the later one
    std::string reports =
        "\r\nInput past end of file in module KORVIDAL at address BEEF:00A3\r\n"
        "\r\nDisk full in module KORVIDAL at address BEEF:00A3\r\n";
    EXPECT_EQ(program.standard.output, console ? "" : shown(kUpToConverting) + reports);
    EXPECT_EQ(program.terminal.direct_output(), console ? reports + kExitPrompt : "");
    // The part that fitted stays in the file: with room for 10 bytes that is "// This na", the
    // start of the first header line.
    EXPECT_EQ(program.names(), kNamesHeaders.substr(0, 10));
    EXPECT_EQ(program.files.open_handles(), 0);
    EXPECT_EQ(program.terminal.discards(), console ? 1 : 0);
  }
}

// A failed write-out of NAMES.H after an earlier error gives a second
// report; the exit code is still the number of the first, be it the larger
// or the smaller of the two.
TEST(ProgramTest, AfterTwoReportsTheExitCodeIsTheNumberOfTheFirst) {
  using host::FileCondition;
  struct Case {
    std::string defs;
    FileCondition read_condition;     // the first read of DEFS.CON fails so; kNone: it does not
    FileCondition closing_condition;  // the write-out of NAMES.H
    int exit_code;
    std::string reports;
  };
  const std::vector<Case> cases = {
      {std::string(40000, 'L'), FileCondition::kNone, FileCondition::kWriteFault, 5,
       "\r\nIllegal function call in module KORVIDAL at address 1A2B:00A3\r\n"
       "\r\nDevice fault in module KORVIDAL at address 1A2B:00A3\r\n"},
      {"define A 1\r\n", FileCondition::kHardwareFault, FileCondition::kSharingConflict, 57,
       "\r\nDevice I/O error in module KORVIDAL at address 1A2B:00A3\r\n"
       "\r\nPermission denied in module KORVIDAL at address 1A2B:00A3\r\n"},
      {"define A 1\r\n  ", FileCondition::kNone, FileCondition::kOutOfPaper, 62,
       "\r\nInput past end of file in module KORVIDAL at address 1A2B:00A3\r\n"
       "\r\nOut of paper in module KORVIDAL at address 1A2B:00A3\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit_code);
    MemoryProgram program;
    program.files.add_file("DEFS.CON", c.defs);
    if (c.read_condition != FileCondition::kNone) program.files.fail_reads_at("DEFS.CON", 0, c.read_condition);
    program.files.fail_next(Request::kWrite, "NAMES.H", c.closing_condition);
    EXPECT_EQ(program.run(), c.exit_code);
    EXPECT_EQ(program.standard.output, shown(kUpToConverting) + c.reports);
  }
}

TEST(ProgramTest, FullDiskAtTheFinalWriteOutComesAfterTheClosingLines) {
  MemoryProgram program;
  program.use_console(kKeyA);
  program.files.add_file("DEFS.CON", "define A 1\r\n");
  program.files.limit_space(20);
  EXPECT_EQ(program.run(), error::kDiskFull);
  EXPECT_EQ(program.terminal.direct_output(), written_report(error::kDiskFull, "0121") + kExitPrompt);
  EXPECT_EQ(program.terminal.row_text(8).substr(0, 32), "for LameDuke and my Vellumark TC");
  EXPECT_EQ(program.names(), kNamesHeaders.substr(0, 20));
}

TEST(ProgramTest, RedirectedStandardOutputTakesEachLineAndEachReportInOneWrite) {
  std::vector<std::string> lines;
  for (std::string_view line : app::testing::kShownLines) lines.push_back(std::string(line) + "\r\n");
  auto first_lines = [&](std::size_t count) {
    return std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
  };

  MemoryProgram converted;
  converted.system.environment["NO87"] = "word";
  converted.files.add_file("DEFS.CON", "define A 1\r\n");
  EXPECT_EQ(converted.run(), 0);
  std::vector<std::string> writes = first_lines(kAllLines);
  writes.insert(writes.begin(), "word\r\n");
  EXPECT_EQ(converted.standard.output_writes, writes);

  MemoryProgram failed;
  failed.files.add_file("DEFS.CON", "define A 1\r\n   ");  // 62 after the first item
  failed.files.limit_space(10);                            // 61 when NAMES.H is written out
  EXPECT_EQ(failed.run(), error::kInputPastEndOfFile);
  writes = first_lines(kUpToConverting);
  writes.push_back(written_report(error::kInputPastEndOfFile, "00A3"));
  writes.push_back(written_report(error::kDiskFull, "00A3"));
  EXPECT_EQ(failed.standard.output_writes, writes);
}

// Leading spaces are dropped and the rest is kept as it is: "  two words " comes out as "two words
// " with its trailing space and a line end. If nothing is left after the spaces, not even an empty
// line is written.
TEST(ProgramTest, No87EntryIsEchoedBeforeAnythingElse) {
  struct Case {
    std::optional<std::string> value;
    std::string echoed;
  };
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
    // Quitting at the prompt keeps the expected output down to the echo and the lines up to the
    // prompt.
    program.standard.input = "x";
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.standard.output, c.echoed + shown(kUpToPrompt));
  }
}

// Both files are there, so an empty request log shows that quitting does not even look at them,
// and the old NAMES.H survives. The row "xa" shows that the first key alone decides.
TEST(ProgramTest, QuitKeyTouchesNoFile) {
  for (std::string key : {"x", "X", "xa"}) {
    SCOPED_TRACE(key);
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.files.add_file("NAMES.H", "#define OLD 1\r\n");
    program.standard.input = key;
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.standard.output, shown(kUpToPrompt));
    EXPECT_TRUE(program.files.log().empty());
    EXPECT_EQ(program.names(), "#define OLD 1\r\n");
  }
}

// Compares the complete event log, so any extra, missing or reordered step fails. The key is
// logged in decimal, 120 for x and 88 for X, and the scan code 0x2D as 45.
TEST(ProgramTest, QuitKeyFromTheKeyboard) {
  for (std::uint8_t key : {std::uint8_t{'x'}, std::uint8_t{'X'}}) {
    SCOPED_TRACE(key);
    MemoryProgram program;
    program.use_console(KeyEntry{key, 0x2D});
    EXPECT_EQ(program.run(), 0);
    // The whole run: the lines on the screen, the wait, the one key taken,
    // and everything put back; no file request, nothing more shown.
    const std::vector<std::string> whole_run = {
        "system: take over settings",
        "terminal: start",
        "screen: hide cursor",
        "screen: put 1,1 " + std::string(text::kTitle),
        "screen: cursor 2,1",
        "screen: put 2,1 " + std::string(text::kPrompt),
        "screen: cursor 3,1",
        "keyboard: wait",
        "keyboard: take " + std::to_string(key) + " scan 45",
        "terminal: put back",
        "system: put back settings",
    };
    EXPECT_EQ(program.log.events(), whole_run);
    EXPECT_EQ(program.standard.output, "");
  }
}

// The null key is built with std::string(1, '\0') because the literal "\0" would convert to an
// empty string, which is the end of input and not a key. 0xD8 and 0x18 each differ from 'X' (0x58)
// in a single bit, so a comparison that ignored either bit would wrongly quit.
TEST(ProgramTest, OtherKeysStartTheConversion) {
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

// No key at all is not the same as a key other than x: the run ends with 0 and converts nothing,
// although DEFS.CON is there. This holds wherever the output goes.
TEST(ProgramTest, EndOfRedirectedInputIsANormalEndBeforeAnyFile) {
  for (bool output_console : {false, true}) {
    SCOPED_TRACE(output_console ? "output on the console" : "output redirected");
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    // Needed because the program object starts out with input that begins the conversion.
    program.standard.input.clear();
    program.standard.output_console = output_console;
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.standard.output, output_console ? "" : shown(kUpToPrompt));
    EXPECT_TRUE(program.files.log().empty());
    EXPECT_FALSE(program.files.exists("NAMES.H"));
    EXPECT_EQ(program.terminal.discards(), 0);  // no exit prompt
  }
}

// A keyboard that goes away during the key wait (a hang-up) ends the input
// like an empty redirected standard input, whichever is the key source.
TEST(ProgramTest, KeyboardGoneDuringTheWaitIsANormalEndBeforeAnyFile) {
  for (bool input_console : {true, false}) {
    SCOPED_TRACE(input_console ? "key from the keyboard" : "key from standard input");
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.use_console(kKeyA);
    // Must follow use_console(), which puts both handles on the console; the other order would
    // undo the redirected case.
    program.standard.input_console = input_console;
    program.standard.input = "a";
    // A key is ready in both sources, here and in standard input, so a run that overlooked the
    // hang-up would find one and convert, and the checks on the file log and NAMES.H would fail.
    program.terminal.pending_keys.push_back(kKeyA);
    program.terminal.hang_up_at_wait = true;
    EXPECT_EQ(program.run(), 0);
    EXPECT_TRUE(program.files.log().empty());
    EXPECT_FALSE(program.files.exists("NAMES.H"));
    EXPECT_EQ(program.terminal.discards(), 0);  // no exit prompt
    EXPECT_TRUE(program.terminal.put_back_done());
  }
}

TEST(ProgramTest, MissingDefsConReportIsTheLastOutputWhenRedirected) {
  MemoryProgram program;
  // A base with a leading zero: the report must pad it to four digits, 0A1F and not A1F.
  program.system.base = 0x0A1F;
  EXPECT_EQ(program.run(), error::kFileNotFound);
  EXPECT_EQ(program.standard.output,
            shown(kUpToOpeningDefinitions) + "\r\nFile not found in module KORVIDAL at address 0A1F:0047\r\n");
}

TEST(ProgramTest, ExitCodeIsTheNumberOfTheFirstErrorReported) {
  using host::FileCondition;
  struct Case {
    const char* what;
    std::function<void(MemoryProgram&)> prepare;
    int exit_code;
  };
  const std::string defs = "define A 1\r\n";
  const std::vector<Case> cases = {
      {"conversion", [&](MemoryProgram& p) { p.files.add_file("DEFS.CON", defs); }, 0},
      {"quit key", [](MemoryProgram& p) { p.standard.input = "x"; }, 0},
      {"standard input empty", [](MemoryProgram& p) { p.standard.input.clear(); }, 0},
      {"DEFS.CON missing", [](MemoryProgram&) {}, 53},
      {"DEFS.CON missing, exit prompt on the console", [](MemoryProgram& p) { p.use_console(kKeyA); }, 53},
      {"DEFS.CON empty", [](MemoryProgram& p) { p.files.add_file("DEFS.CON", ""); }, 62},
      {"DEFS.CON a directory",
       [](MemoryProgram& p) { p.files.add_file("DEFS.CON", "", host::FileKind::kDirectory); }, 75},
      {"item over the limit", [](MemoryProgram& p) { p.files.add_file("DEFS.CON", std::string(40000, 'L')); }, 5},
      {"NAMES.H held by another program",
       [&](MemoryProgram& p) {
         p.files.add_file("DEFS.CON", defs);
         p.files.fail_next(Request::kCreate, "NAMES.H", FileCondition::kSharingConflict);
       },
       70},
      {"no free handle for NAMES.H",
       [&](MemoryProgram& p) {
         p.files.add_file("DEFS.CON", defs);
         p.files.fail_next(Request::kCreate, "NAMES.H", FileCondition::kNoFreeHandle);
       },
       67},
      {"read fault",
       [&](MemoryProgram& p) {
         p.files.add_file("DEFS.CON", defs);
         p.files.fail_reads_at("DEFS.CON", 0, FileCondition::kHardwareFault);
       },
       57},
      {"disk full at the final write-out",
       [&](MemoryProgram& p) {
         p.files.add_file("DEFS.CON", defs);
         p.files.limit_space(20);
       },
       61},
      {"input past the end, then disk full while closing",
       [](MemoryProgram& p) {
         p.files.add_file("DEFS.CON", "define A 1\r\n   ");
         p.files.limit_space(10);
       },
       62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProgram program;
    c.prepare(program);
    EXPECT_EQ(program.run(), c.exit_code);
    EXPECT_TRUE(program.terminal.put_back_done());
    EXPECT_EQ(program.files.open_handles(), 0);
  }
}

// Makes the next `request` on `name` (after `skip` of them) throw
// std::bad_alloc, as the host's allocation failing inside it would;
// `times` of them in a row.
void fail_allocation(MemoryProgram& program, Request request, const std::string& name, int skip = 0,
                     int times = 1) {
  // The hook outlives this call, so it holds copies of the arguments; `mutable` lets it count down
  // its own `skip` and `times` from one request to the next.
  program.files.before_request = [=](Request asked, const std::string& on) mutable {
    if (asked != request || on != name) return;
    // Skipped requests are used up before any failure. With skip 1 and times 1 the first matching
    // request passes, the second throws and the third passes again.
    if (skip > 0) {
      --skip;
      return;
    }
    if (times > 0) {
      --times;
      throw std::bad_alloc();
    }
  };
}

TEST(ProgramTest, FailedAllocationIsOutOfMemoryThroughTheOneTerminationPath) {
  const std::string defs = "define A 1\r\n";
  const std::string names = kNamesHeaders + "#define A 1\r\n";
  struct Case {
    const char* what;
    Request request;
    std::string name;
    int skip;
    int times;
    std::size_t lines_shown;
    std::vector<std::string_view> report_locations;  // one report of 7 for each
    std::optional<std::string> names_after;
    int handles_left_open = 0;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"opening DEFS.CON", Request::kOpenRead, "DEFS.CON", 0, 1, kUpToOpeningDefinitions,
       {"0047"}, std::nullopt},
      {"opening NAMES.H", Request::kOpenWrite, "NAMES.H", 0, 1, kUpToOpeningNames, {"0065"},
       std::nullopt},
      // close_all() still writes out the header lines.
      {"reading DEFS.CON", Request::kRead, "DEFS.CON", 0, 1, kUpToConverting, {"00A3"},
       kNamesHeaders},
      // The block goes with the failed write, as with any failed write;
      // the old contents were cut before it.
      {"the final write-out", Request::kWrite, "NAMES.H", 0, 1, kAllLines, {"0121"}, ""},
      // The second pass of close_all() closes it.
      {"closing NAMES.H", Request::kClose, "NAMES.H", 0, 1, kAllLines, {"0121"}, names},
      // Failing for good: the second failure ends the closing, and the
      // program ends all the same; only its handle stays open.
      {"closing NAMES.H, for good", Request::kClose, "NAMES.H", 0, 1000, kAllLines,
       {"0121", "0121"}, names, 1},
  };
  // clang-format on
  for (bool console : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (console ? ", on the console" : ", redirected"));
      MemoryProgram program;
      if (console) program.use_console(kKeyA);
      program.files.add_file("DEFS.CON", defs);
      fail_allocation(program, c.request, c.name, c.skip, c.times);
      EXPECT_EQ(program.run(), error::kOutOfMemory);
      std::string reports;
      for (std::string_view at : c.report_locations) reports += written_report(error::kOutOfMemory, at);
      if (console) {
        EXPECT_EQ(program.terminal.direct_output(), reports + kExitPrompt);
      } else {
        EXPECT_EQ(program.standard.output, shown(c.lines_shown) + reports);
      }
      EXPECT_TRUE(program.terminal.put_back_done());
      EXPECT_FALSE(program.system.taken_over);
      EXPECT_EQ(program.files.open_handles(), c.handles_left_open);
      if (c.names_after) {
        EXPECT_EQ(program.names(), *c.names_after);
      } else {
        EXPECT_FALSE(program.files.exists("NAMES.H"));
      }
    }
  }
}

TEST(ProgramTest, FailedAllocationWhileTheFolderIsSearchedIsOutOfMemory) {
  // Only DEFS.CON's lower-case name is there, so its open searches the
  // folder for it; nothing is opened or created.
  MemoryProgram program;
  program.files.add_file("defs.con", "define A 1\r\n");
  program.files.fail_listing(host::memory::ListingFault::kOutOfMemory);
  EXPECT_EQ(program.run(), error::kOutOfMemory);
  EXPECT_EQ(program.standard.output, shown(kUpToOpeningDefinitions) + written_report(error::kOutOfMemory, "0047"));
  EXPECT_EQ(program.files.open_handles(), 0);
  EXPECT_FALSE(program.files.exists("NAMES.H"));
  EXPECT_TRUE(program.terminal.put_back_done());
}

// Fixes the order of a normal end: closing lines, DEFS.CON closed, NAMES.H cut, written and
// closed, then terminal and settings put back. The 134 bytes are the two header lines, 45 and 76
// with their line ends, and 13 for "#define A 1" with its own.
TEST(ProgramTest, NormalEndWritesNamesHOutAfterTheClosingLines) {
  MemoryProgram program;
  program.files.add_file("DEFS.CON", "define A 1\r\n");
  EXPECT_EQ(program.run(), 0);
  const std::vector<std::string> from_the_closing_lines = {
      "stdout: " + std::string(text::kClosing1) + "\r\n" + std::string(text::kClosing2) + "\r\n",
      "files: close DEFS.CON",
      "files: cut NAMES.H",
      "files: write NAMES.H 134 -> 134",
      "files: close NAMES.H",
      "terminal: put back",
      "system: put back settings",
  };
  EXPECT_EQ(program.log.from("stdout: " + std::string(text::kClosing1)), from_the_closing_lines);
}

TEST(ProgramTest, AfterAnErrorTheReportComesFirstThenTheCloseThenTheExitPrompt) {
  MemoryProgram program;
  program.use_console(kKeyA);
  program.files.add_file("DEFS.CON", "define A 1\r\n  ");  // 62 after the first item
  EXPECT_EQ(program.run(), error::kInputPastEndOfFile);
  const std::vector<std::string> from_the_report = {
      "screen: direct " + written_report(error::kInputPastEndOfFile, "00A3"),
      "files: close DEFS.CON",
      "files: cut NAMES.H",
      "files: write NAMES.H 134 -> 134",
      "files: close NAMES.H",
      "screen: direct " + kExitPrompt.substr(0, kExitPrompt.size() - 2),  // all but the line end after the key
      "system: pause",
      "keyboard: discard typed-ahead keys",
      "keyboard: wait for a key and discard it",
      "screen: direct \r\n",
      "terminal: put back",
      "system: put back settings",
  };
  EXPECT_EQ(program.log.from("screen: direct "), from_the_report);
  EXPECT_EQ(program.names(), kNamesHeaders + "#define A 1\r\n");
}

// The warning about line ends is the run's last output, on standard error
// once the terminal is put back, after the exit prompt's key too, and
// before the settings taken over for the run are given back.
TEST(ProgramTest, WarningAboutLineEndsComesAfterTheTerminalIsPutBack) {
  std::string too_long;  // one item over 32766 bytes: 5
  for (int i = 0; i < 4000; ++i) too_long += "define A 1\n";
  const std::string warning = "stderr: " + std::string(text::kBareLineFeedWarning);
  struct Case {
    const char* what;
    std::string defs;
    int exit_code;
    std::string from;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"conversion",
       "define A 1\ndefine B 2\n",
       0,
       "terminal: put back",
       {"terminal: put back", warning, "system: put back settings"}},
      {"error",
       too_long,
       error::kIllegalFunctionCall,
       "keyboard: wait for a key and discard it",
       {"keyboard: wait for a key and discard it", "screen: direct \r\n", "terminal: put back", warning,
        "system: put back settings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProgram program;
    program.use_console(kKeyA);
    program.files.add_file("DEFS.CON", c.defs);
    EXPECT_EQ(program.run(), c.exit_code);
    EXPECT_EQ(program.log.from(c.from), c.events);
    EXPECT_EQ(program.standard.output, "");
  }
}

// A host with advice of its own about LF line ends (the web page's: an
// editor's setting, not a tool to install) has it in place of the
// program's; the rest of the warning stays.
TEST(ProgramTest, WarningAboutLineEndsGivesTheHostsOwnAdvice) {
  MemoryProgram program;
  program.use_console(kKeyA);
  program.system.advice = "save it with CR LF line ends";
  program.files.add_file("DEFS.CON", "define A 1\ndefine B 2\n");
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(
      program.standard.error_lines,
      std::vector<std::string>{"korvidal: DEFS.CON has LF line ends, not CR LF; save it with CR LF line ends"});
}

}  // namespace
}  // namespace korvidal::app
