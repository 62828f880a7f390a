// Runs that read no key: the batch run and the check of NAMES.H.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "app/testing/memory_program.h"
#include "app/testing/program_output.h"
#include "app/texts.h"
#include "textfile/testing/whole_file_cases.h"

namespace korvidal::app {
namespace {

using app::testing::kNamesHeaders;
using app::testing::MemoryProgram;
using app::testing::written_report;
using host::FileCondition;
using host::FileKind;
using host::KeyEntry;
using host::memory::Request;
namespace error = errors::error;

// Gives a text the CR LF that ends a line in the program's output; the LF in a plain literal would
// not match, as the tests compare output byte for byte.
std::string line(std::string_view text) { return std::string(text) + "\r\n"; }

std::string differs_from(int number) {
  return line(std::string(text::kNamesDiffersFrom) + std::to_string(number) +
              std::string(text::kNamesDiffersUntil));
}

// Standard input and output both the interactive terminal, with a keyboard
// that fails the test if it is ever waited at.
void on_the_terminal(MemoryProgram& program) {
  // The same set-up as MemoryProgram::use_console except that no key is queued. Call it before
  // run(), as it replaces the redirected handles and the "a" on standard input that the
  // constructor sets.
  program.standard.output_console = true;
  program.standard.input_console = true;
  program.standard.input.clear();
  program.terminal.present = true;
}

// Whether any event of the run was a request to the terminal, its screen or
// its keyboard.
bool terminal_touched(const MemoryProgram& program) {
  // The fixture passes one terminal object to the host in three roles, and its events are logged
  // under these three prefixes. All must be empty, since a run could leave the screen alone and
  // still ask for the keyboard.
  for (const char* service : {"terminal:", "screen:", "keyboard:"}) {
    if (!program.log.only(service).empty()) return true;
  }
  return false;
}

// Whether any request of the run could have changed a file.
bool files_changed(const MemoryProgram& program) {
  // Looks at the requests made, not at the bytes left behind, so rewriting a file with identical
  // contents counts as a change too. Opening for writing counts even if no write follows.
  for (Request request : {Request::kOpenWrite, Request::kCreate, Request::kWrite, Request::kCut}) {
    if (!program.files.log_of(request).empty()) return true;
  }
  return false;
}

// The lines a batch run shows: those of a run whose key converts, but the
// prompt.
std::string batch_lines() {
  // Repeats the order of kShownLines in program_output.h with kPrompt left out. The empty line
  // that follows the prompt there stays, so a line added to the conversion has to be added in both
  // places.
  return line(text::kTitle) + line("") + line(text::kOpeningDefinitions) + line(text::kOpeningNames) +
         line(text::kConverting) + line(text::kClosing1) + line(text::kClosing2);
}

// Both set-ups must give the same output, which shows that batch mode does not choose its path by
// looking at the handles. The item "define A 1" comes out as "#define A 1" below the headers, the
// stop word "// EOF" gives no line, and the old NAMES.H is replaced.
TEST(UnattendedRunTest, BatchConvertsWithoutTheTerminal) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "standard handles on the terminal" : "standard handles redirected");
    MemoryProgram program;
    if (terminal) on_the_terminal(program);
    program.files.add_file("DEFS.CON", "define A 1\r\n// EOF\r\n");
    program.files.add_file("NAMES.H", "old");
    EXPECT_EQ(program.run(RunMode::kBatch), 0);
    EXPECT_EQ(program.standard.output, batch_lines());
    EXPECT_EQ(program.names(), kNamesHeaders + "#define A 1\r\n");
    EXPECT_FALSE(terminal_touched(program));
    EXPECT_EQ(program.system.pauses, 0);
    EXPECT_FALSE(program.system.taken_over);  // put back at the end
  }
}

// With no DEFS.CON the first open fails, so the run ends with error 53 as its exit code and 0047,
// the location of that open, in its report. The report brings its own leading CR LF, hence no
// line("") before it. NAMES.H must not exist afterwards, because it is opened only after DEFS.CON.
TEST(UnattendedRunTest, BatchFailureEndsWithItsReportAndNoExitPrompt) {
  MemoryProgram program;
  on_the_terminal(program);
  EXPECT_EQ(program.run(RunMode::kBatch), error::kFileNotFound);
  EXPECT_EQ(program.standard.output, line(text::kTitle) + line("") + line(text::kOpeningDefinitions) +
                                         written_report(error::kFileNotFound, "0047"));
  EXPECT_FALSE(terminal_touched(program));
  EXPECT_EQ(program.system.pauses, 0);
  EXPECT_FALSE(program.files.exists("NAMES.H"));
}

TEST(UnattendedRunTest, CheckOfEveryWholeFileAgainstItsOwnConversion) {
  const textfile::testing::WholeFileCases& all = textfile::testing::whole_file_cases();
  // Without this an empty case list would let the loop below pass with nothing tested.
  ASSERT_FALSE(all.cases.empty());
  for (const textfile::testing::WholeFileCase& c : all.cases) {
    SCOPED_TRACE(c.name);
    std::string converted = kNamesHeaders + c.names;
    // As the conversion left it, and with its last byte changed.
    for (bool changed : {false, true}) {
      MemoryProgram program;
      on_the_terminal(program);
      program.files.add_file("DEFS.CON", c.defs);
      std::string names = converted;
      // The last byte of the converted text is the LF of its last line, so only that line differs.
      // The headers guarantee that there is a last byte, even when the case has no names of its
      // own.
      if (changed) names.back() = 'x';
      program.files.add_file("NAMES.H", names);
      int exit_code = program.run(RunMode::kCheck);
      // Tested before the changed flag, because a failing DEFS.CON must give the same report and
      // exit code whether or not NAMES.H matches, with no line about NAMES.H beside it.
      if (c.error) {
        EXPECT_EQ(exit_code, *c.error);
        EXPECT_EQ(program.standard.output,
                  written_report(static_cast<errors::ErrorCode>(*c.error), all.statement(c.statement).location));
      } else if (changed) {
        EXPECT_EQ(exit_code, kExitNamesOutOfDate);
        int lines = 0;
        // Each line ends in one LF, so their count is the number of the last line, the one changed
        // above. A conversion of two headers and one define gives 3.
        for (char byte : converted) lines += byte == '\n' ? 1 : 0;
        EXPECT_EQ(program.standard.output, differs_from(lines));
      } else {
        EXPECT_EQ(exit_code, 0);
        EXPECT_EQ(program.standard.output, line(text::kNamesUpToDate));
      }
      EXPECT_EQ(program.names(), names);
      // The warning goes to standard error and depends on DEFS.CON alone, so it is expected
      // equally for matching, changed and failing runs.
      EXPECT_EQ(program.standard.error_lines,
                c.warns ? std::vector<std::string>{app::testing::kLineEndWarning} : std::vector<std::string>{});
      EXPECT_FALSE(files_changed(program));
      EXPECT_FALSE(terminal_touched(program));
      EXPECT_EQ(program.files.open_handles(), 0);
    }
  }
}

TEST(UnattendedRunTest, CheckNamesTheFirstLineThatDiffers) {
  const std::string defs = "define A 1\r\ndefine B 2\r\n";
  const std::string converted = kNamesHeaders + "#define A 1\r\n#define B 2\r\n";
  struct Case {
    const char* what;
    std::string names;
    int exit_code;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"equal", converted, 0, line(text::kNamesUpToDate)},
      {"empty", "", 1, differs_from(1)},
      {"a header changed", "//" + converted.substr(3), 1, differs_from(1)},
      {"third line changed", kNamesHeaders + "#define A 2\r\n#define B 2\r\n", 1, differs_from(3)},
      {"cut inside the fourth line", converted.substr(0, converted.size() - 4), 1, differs_from(4)},
      {"last line end missing", converted.substr(0, converted.size() - 2), 1, differs_from(4)},
      {"lines ending in LF alone", kNamesHeaders + "#define A 1\n#define B 2\n", 1, differs_from(3)},
      {"one more line", converted + "#define C 3\r\n", 1, differs_from(5)},
      {"a Ctrl-Z after the lines", converted + "\x1a", 1, differs_from(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProgram program;
    program.files.add_file("DEFS.CON", defs);
    program.files.add_file("NAMES.H", c.names);
    EXPECT_EQ(program.run(RunMode::kCheck), c.exit_code);
    EXPECT_EQ(program.standard.output, c.shown);
    EXPECT_EQ(program.names(), c.names);
    EXPECT_FALSE(files_changed(program));
  }
}

// NAMES.H is read 512 bytes at a time: a conversion that ends exactly at
// the end of a block, followed by one more line, is out of date all the
// same, and the same bytes without that line are up to date.
TEST(UnattendedRunTest, CheckSeesALineAfterAConversionThatEndsOnABlockBoundary) {
  for (std::size_t blocks : {1u, 2u}) {
    SCOPED_TRACE(::testing::Message() << blocks << " blocks");
    // The two header lines (121 bytes), then "#", the item and CR LF.
    std::string item = "define FILL " + std::string(blocks * 512 - kNamesHeaders.size() - 15, '7');
    std::string converted = kNamesHeaders + "#" + item + "\r\n";
    // Stops the test if the item's fixed part changes without the 15, since the file would then
    // miss the block boundary and the case would prove nothing.
    ASSERT_EQ(converted.size(), blocks * 512);
    for (bool one_more : {false, true}) {
      SCOPED_TRACE(one_more ? "one more line" : "the conversion's bytes");
      MemoryProgram program;
      program.files.add_file("DEFS.CON", item + "\r\n");
      std::string names = one_more ? converted + "#define MORE 1\r\n" : converted;
      program.files.add_file("NAMES.H", names);
      EXPECT_EQ(program.run(RunMode::kCheck), one_more ? 1 : 0);
      EXPECT_EQ(program.standard.output, one_more ? differs_from(4) : line(text::kNamesUpToDate));
    }
  }
}

TEST(UnattendedRunTest, CheckFindsNamesHAsTheConversionDoes) {
  const std::string converted = kNamesHeaders + "#define A 1\r\n";
  struct Case {
    const char* what;
    const char* name;  // the NAMES.H there is, if any
    FileKind kind;
    int exit_code;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"missing", nullptr, FileKind::kRegular, kExitNamesOutOfDate, line(text::kNamesMissing)},
      {"in lower case", "names.h", FileKind::kRegular, 0, line(text::kNamesUpToDate)},
      // Not read at all: its bytes are another program's.
      {"a FIFO", "NAMES.H", FileKind::kFifo, kExitNamesOutOfDate, differs_from(1)},
      {"a device", "NAMES.H", FileKind::kCharacterDevice, kExitNamesOutOfDate, differs_from(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    if (c.name != nullptr) program.files.add_file(c.name, converted, c.kind);
    EXPECT_EQ(program.run(RunMode::kCheck), c.exit_code);
    EXPECT_EQ(program.standard.output, c.shown);
    EXPECT_FALSE(files_changed(program));
    for (const host::memory::RequestRecord& r : program.files.log_of(Request::kRead)) {
      // The kind is tested first for a reason: the "missing" case has a null name, and comparing
      // r.name with it must not be reached. For the two special files, any read logged under their
      // name fails the test.
      EXPECT_EQ(c.kind == FileKind::kRegular || r.name != c.name, true) << r.name;
    }
    // Either spelling counts as present, and in the "missing" case neither may appear, so the
    // check must not create the file.
    EXPECT_EQ(program.files.exists("NAMES.H") || program.files.exists("names.h"), c.name != nullptr);
  }
}

// A failed read of NAMES.H is reported at 0065, the location of its open, and not at 00A3, which
// belongs to reading items. The exit code is the error's number, and both files must be closed
// again after the failure.
TEST(UnattendedRunTest, CheckFailuresOnNamesHAreReported) {
  struct Case {
    const char* what;
    Request request;
    FileCondition condition;
    errors::ErrorCode code;
    std::string_view location;
  };
  const std::vector<Case> cases = {
      {"open refused", Request::kOpenRead, FileCondition::kAccessRefused, error::kPathFileAccessError, "0065"},
      {"open locked", Request::kOpenRead, FileCondition::kSharingConflict, error::kPermissionDenied, "0065"},
      {"read fails", Request::kRead, FileCondition::kHardwareFault, error::kDeviceIoError, "0065"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.files.add_file("NAMES.H", kNamesHeaders + "#define A 1\r\n");
    // The failure is tied to NAMES.H by name, so opening and reading DEFS.CON still succeed and
    // the run gets as far as the comparison.
    program.files.fail_next(c.request, "NAMES.H", c.condition);
    EXPECT_EQ(program.run(RunMode::kCheck), c.code);
    EXPECT_EQ(program.standard.output, written_report(c.code, c.location));
    EXPECT_FALSE(files_changed(program));
    EXPECT_EQ(program.files.open_handles(), 0);
  }
}

// The link makes both names lead to one file, which is already open as DEFS.CON when NAMES.H is
// opened. The result is error 55 at 0065 instead of a comparison of the file with itself.
TEST(UnattendedRunTest, CheckOfANamesHThatIsDefsConIsRefusedAsTheConversionRefusesIt) {
  MemoryProgram program;
  program.files.add_file("DEFS.CON", "define A 1\r\n");
  program.files.add_link("NAMES.H", "DEFS.CON");
  EXPECT_EQ(program.run(RunMode::kCheck), error::kFileAlreadyOpen);
  EXPECT_EQ(program.standard.output, written_report(error::kFileAlreadyOpen, "0065"));
  EXPECT_EQ(program.files.contents("DEFS.CON"), "define A 1\r\n");
}

// The notice needs three things at once: a run that waits for a key, a keyboard to wait at, and
// output that is not on the terminal. The first case has all three and each other case lacks just
// one of them.
TEST(UnattendedRunTest, KeyWaitBehindARedirectedOutputIsAnnouncedAtTheKeyboard) {
  struct Case {
    const char* what;
    bool output_console;
    bool keyboard;
    RunMode mode;
    bool announced;
  };
  const std::vector<Case> cases = {
      {"output redirected, keyboard there", false, true, RunMode::kKeyPrompt, true},
      {"output on the terminal", true, true, RunMode::kKeyPrompt, false},
      {"no keyboard to wait at", false, false, RunMode::kKeyPrompt, false},
      {"a batch run", false, true, RunMode::kBatch, false},
      {"a check", false, true, RunMode::kCheck, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProgram program;
    program.files.add_file("DEFS.CON", "define A 1\r\n");
    program.standard.output_console = c.output_console;
    program.terminal.present = c.keyboard;
    // Queued in every case so that a wait at the keyboard can end.
    program.terminal.keys_during_wait.push_back(KeyEntry{'a', 0x1E});
    program.run(c.mode);
    EXPECT_EQ(program.terminal.notices(), c.announced ? line(text::kKeyAwaited) : "");
    if (c.announced) {
      // After the prompt, before the wait, on the keyboard's side only.
      std::vector<std::string> from = program.log.from("keyboard: notice");
      // An assertion and not an expectation, because from[1] is read next. Entry 0 is the notice
      // itself, so entry 1 being the wait shows that nothing came between them.
      ASSERT_GE(from.size(), 2u);
      EXPECT_EQ(from[1], "keyboard: wait");
      EXPECT_EQ(program.standard.output.find(std::string(text::kKeyAwaited)), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace korvidal::app
