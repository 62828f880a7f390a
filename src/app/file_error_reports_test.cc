// Every failed file request, from the condition the host reports to what
// the user is left with: the report on standard output (error number and
// statement location), the exit code (the error's number), and the bytes of
// NAMES.H. Each table is one kind of request; the hardware conditions come
// first in every one, since they take the hardware-error rule before the
// request's own rows.
#include "textfile/file_errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/memory_program.h"
#include "app/testing/program_output.h"

namespace korvidal::app {
namespace {

using app::testing::MemoryProgram;
using app::testing::written_report;
using errors::ErrorCode;
using host::FileCondition;
using host::memory::MemoryFileSystem;
using host::memory::Request;
namespace e = errors::error;
using app::testing::kAllLines;
using app::testing::kUpToConverting;
using app::testing::kUpToOpeningDefinitions;
using app::testing::kUpToOpeningNames;
using app::testing::shown;

const std::string kSmallDefs = "define A 1\r\n";
const std::string kOldNames = "#define OLD 1\r\n#define OLDER 2\r\n";
const std::string& kHeaders = app::testing::kNamesHeaders;

struct ConditionRow {
  FileCondition condition;
  ErrorCode error;
};

// The hardware-error rule, the same for every request.
const std::vector<ConditionRow> kHardwareRows = {
    {FileCondition::kSharingConflict, e::kPermissionDenied},
    {FileCondition::kWriteProtected, e::kPermissionDenied},
    {FileCondition::kUnknownUnit, e::kDeviceUnavailable},
    {FileCondition::kOutOfPaper, e::kOutOfPaper},
    {FileCondition::kWriteFault, e::kDeviceFault},
    {FileCondition::kDriveNotReady, e::kDiskNotReady},
    {FileCondition::kUnknownMedia, e::kDiskMediaError},
    {FileCondition::kDeviceNotReady, e::kDeviceTimeout},
    {FileCondition::kHardwareFault, e::kDeviceIoError},
};

std::vector<ConditionRow> with_hardware_rows(const std::vector<ConditionRow>& own_rows) {
  std::vector<ConditionRow> rows = kHardwareRows;
  rows.insert(rows.end(), own_rows.begin(), own_rows.end());
  return rows;
}

// One run of the whole program with a fault prepared on its file system.
struct Scenario {
  std::string defs = kSmallDefs;
  std::optional<std::string> old_names;  // NAMES.H before the run, if any
  std::function<void(MemoryFileSystem&)> prepare;
};

struct Outcome {
  int exit_code;
  std::string standard_output;
  std::optional<std::string> names;
  int handles_left_open;
};

Outcome run(const Scenario& scenario) {
  MemoryProgram program;
  program.files.add_file("DEFS.CON", scenario.defs);
  if (scenario.old_names) program.files.add_file("NAMES.H", *scenario.old_names);
  if (scenario.prepare) scenario.prepare(program.files);
  int exit_code = program.run();
  std::optional<std::string> names;
  if (program.files.exists("NAMES.H")) names = program.names();
  return Outcome{exit_code, program.standard.output, names, program.files.open_handles()};
}

// Runs `scenario` with `row.condition` injected on the next `request` on
// `name` (after `skip` that succeed) and checks what the user is left with.
void expect_outcome(const ConditionRow& row, Request request, const std::string& name, int skip, Scenario scenario,
                    const std::string& expected_output, const std::optional<std::string>& expected_names) {
  SCOPED_TRACE(std::string(host::memory::request_name(request)) + " " + name + ": " +
               host::condition_name(row.condition));
  std::function<void(MemoryFileSystem&)> earlier = scenario.prepare;
  scenario.prepare = [&](MemoryFileSystem& files) {
    if (earlier) earlier(files);
    files.fail_next(request, name, row.condition, skip);
  };
  Outcome outcome = run(scenario);
  EXPECT_EQ(outcome.exit_code, row.error);
  EXPECT_EQ(outcome.standard_output, expected_output);
  EXPECT_EQ(outcome.names, expected_names);
  EXPECT_EQ(outcome.handles_left_open, 0);
}

// A DEFS.CON with enough define items for NAMES.H to need several blocks,
// and the NAMES.H it gives.
std::string long_defs() {
  std::string defs;
  for (int i = 0; i < 20; ++i) defs += "define NAME_" + std::to_string(i) + " " + std::string(70, 'v') + "\r\n";
  return defs;
}
std::string long_names() {
  std::string names = kHeaders;
  for (int i = 0; i < 20; ++i) names += "#define NAME_" + std::to_string(i) + " " + std::string(70, 'v') + "\r\n";
  return names;
}

TEST(FileErrorsTest, OpeningDefsConForReading) {
  const std::vector<ConditionRow> rows = with_hardware_rows({
      {FileCondition::kPathMissing, e::kPathNotFound},
      {FileCondition::kAccessRefused, e::kPathFileAccessError},
      {FileCondition::kFileMissing, e::kFileNotFound},
      {FileCondition::kNoFreeHandle, e::kFileNotFound},
      {FileCondition::kNoRoom, e::kFileNotFound},
      {FileCondition::kUnknown, e::kFileNotFound},
  });
  for (const ConditionRow& row : rows) {
    // NAMES.H is never opened: an existing one keeps its bytes.
    expect_outcome(row, Request::kOpenRead, "DEFS.CON", 0, Scenario{kSmallDefs, kOldNames, {}},
                   shown(kUpToOpeningDefinitions) + written_report(row.error, "0047"), kOldNames);
  }
}

TEST(FileErrorsTest, DefsConMissingOrADirectory) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> prepare;
    ErrorCode error;
  };
  const std::vector<Case> cases = {
      {"missing", [](MemoryFileSystem& files) { files.remove_file("DEFS.CON"); }, e::kFileNotFound},
      {"a directory", [](MemoryFileSystem& files) { files.add_file("DEFS.CON", "", host::FileKind::kDirectory); },
       e::kPathFileAccessError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome = run(Scenario{kSmallDefs, std::nullopt, c.prepare});
    EXPECT_EQ(outcome.standard_output, shown(kUpToOpeningDefinitions) + written_report(c.error, "0047"));
    EXPECT_EQ(outcome.names, std::nullopt);  // not created
  }
}

TEST(FileErrorsTest, FirstOpenOfAnExistingNamesH) {
  const std::vector<ConditionRow> rows = with_hardware_rows({
      {FileCondition::kPathMissing, e::kPathNotFound},
      {FileCondition::kAccessRefused, e::kPathFileAccessError},  // read-only, a directory
      {FileCondition::kUnknown, e::kPathFileAccessError},
      {FileCondition::kNoFreeHandle, e::kTooManyFiles},
      {FileCondition::kNoRoom, e::kTooManyFiles},
  });
  for (const ConditionRow& row : rows) {
    expect_outcome(row, Request::kOpenWrite, "NAMES.H", 0, Scenario{kSmallDefs, kOldNames, {}},
                   shown(kUpToOpeningNames) + written_report(row.error, "0065"), kOldNames);
  }
}

TEST(FileErrorsTest, NamesHThatIsADirectoryIsAnAccessError) {
  Outcome outcome = run(Scenario{kSmallDefs, std::nullopt, [](MemoryFileSystem& files) {
                                   files.add_file("NAMES.H", "", host::FileKind::kDirectory);
                                 }});
  EXPECT_EQ(outcome.standard_output, shown(kUpToOpeningNames) + written_report(e::kPathFileAccessError, "0065"));
  EXPECT_EQ(outcome.handles_left_open, 0);
}

TEST(FileErrorsTest, CreatingAMissingNamesH) {
  const std::vector<ConditionRow> rows = with_hardware_rows({
      {FileCondition::kNoRoom, e::kTooManyFiles},  // the directory takes no further entry
      {FileCondition::kUnknown, e::kTooManyFiles},
      {FileCondition::kAccessRefused, e::kPathFileAccessError},
      {FileCondition::kFileMissing, e::kFileNotFound},
      {FileCondition::kNoFreeHandle, e::kTooManyFiles},
  });
  for (const ConditionRow& row : rows) {
    expect_outcome(row, Request::kCreate, "NAMES.H", 0, Scenario{},
                   shown(kUpToOpeningNames) + written_report(row.error, "0065"), std::nullopt);
  }
}

TEST(FileErrorsTest, OpeningNamesHAgainAfterCreatingIt) {
  const std::vector<ConditionRow> rows = with_hardware_rows({
      {FileCondition::kAccessRefused, e::kPathFileAccessError},
      {FileCondition::kUnknown, e::kPathFileAccessError},
      {FileCondition::kFileMissing, e::kFileNotFound},
      {FileCondition::kNoFreeHandle, e::kTooManyFiles},
      {FileCondition::kNoRoom, e::kTooManyFiles},
  });
  for (const ConditionRow& row : rows) {
    // The first open finds no file; the second, after the creation, fails.
    // The file created in between remains, empty.
    expect_outcome(row, Request::kOpenWrite, "NAMES.H", 1, Scenario{},
                   shown(kUpToOpeningNames) + written_report(row.error, "0065"), "");
  }
}

// A refused write, cut or close: conditions other than a short write.
const std::vector<ConditionRow> kRefusalRows = with_hardware_rows({
    {FileCondition::kAccessRefused, e::kPathFileAccessError},
    {FileCondition::kUnknown, e::kPathFileAccessError},
    {FileCondition::kNoFreeHandle, e::kPathFileAccessError},
});

TEST(FileErrorsTest, WriteDuringTheConversion) {
  for (const ConditionRow& row : kRefusalRows) {
    // The second block fails: the file keeps the first, and nothing after.
    expect_outcome(row, Request::kWrite, "NAMES.H", 1, Scenario{long_defs(), kOldNames, {}},
                   shown(kUpToConverting) + written_report(row.error, "00D9"), long_names().substr(0, 512));
  }
}

TEST(FileErrorsTest, WriteAtTheFinalWriteOut) {
  for (const ConditionRow& row : kRefusalRows) {
    expect_outcome(row, Request::kWrite, "NAMES.H", 0, Scenario{kSmallDefs, kOldNames, {}},
                   shown(kAllLines) + written_report(row.error, "0121"), "");
  }
}

TEST(FileErrorsTest, CutOfTheOldNamesH) {
  for (const ConditionRow& row : kRefusalRows) {
    // The cut is not tried again and the block it came with is lost, as with
    // a failed write: the old file stays as it was, with no new byte over it,
    // and the second pass of close_all() writes nothing.
    expect_outcome(row, Request::kCut, "NAMES.H", 0, Scenario{long_defs(), kOldNames, {}},
                   shown(kUpToConverting) + written_report(row.error, "00D9"), kOldNames);
    expect_outcome(row, Request::kCut, "NAMES.H", 0, Scenario{kSmallDefs, kOldNames, {}},
                   shown(kAllLines) + written_report(row.error, "0121"), kOldNames);
  }
}

TEST(FileErrorsTest, CloseOfNamesH) {
  for (const ConditionRow& row : kRefusalRows) {
    // The bytes were written before the close failed; the file is off
    // the list of open files, so the second pass of close_all() has nothing to do.
    expect_outcome(row, Request::kClose, "NAMES.H", 0, Scenario{kSmallDefs, kOldNames, {}},
                   shown(kAllLines) + written_report(row.error, "0121"), kHeaders + "#define A 1\r\n");
  }
}

TEST(FileErrorsTest, CloseOfDefsConStillLetsNamesHBeWrittenOut) {
  for (const ConditionRow& row : kRefusalRows) {
    expect_outcome(row, Request::kClose, "DEFS.CON", 0, Scenario{},
                   shown(kAllLines) + written_report(row.error, "0121"), kHeaders + "#define A 1\r\n");
  }
}

TEST(FileErrorsTest, ShortWriteIsDiskFull) {
  struct Case {
    const char* what;
    std::string defs;
    std::size_t space;
    FileCondition why;
    std::size_t lines_shown;
    std::string_view statement;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"during the conversion", long_defs(), 700, FileCondition::kNoRoom, kUpToConverting, "00D9"},
      {"during the conversion, no reason given", long_defs(), 700, FileCondition::kNone, kUpToConverting,
       "00D9"},
      {"nothing accepted", long_defs(), 0, FileCondition::kNoRoom, kUpToConverting, "00D9"},
      // Three blocks go out during the conversion; the last one is cut short.
      {"at the final write-out", long_defs(), 3 * 512 + 50, FileCondition::kNoRoom, kAllLines, "0121"},
  };
  // clang-format on
  ASSERT_GT(long_names().size(), 3U * 512 + 50);
  ASSERT_LT(long_names().size(), 4U * 512);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome =
        run(Scenario{c.defs, kOldNames, [&](MemoryFileSystem& files) { files.limit_space(c.space, c.why); }});
    EXPECT_EQ(outcome.exit_code, e::kDiskFull);
    EXPECT_EQ(outcome.standard_output, shown(c.lines_shown) + written_report(e::kDiskFull, c.statement));
    EXPECT_EQ(outcome.names, long_names().substr(0, c.space));
    EXPECT_EQ(outcome.handles_left_open, 0);
  }
}

TEST(FileErrorsTest, ReadingDefsCon) {
  const std::vector<ConditionRow> rows = with_hardware_rows({
      {FileCondition::kAccessRefused, e::kPathFileAccessError},
      {FileCondition::kUnknown, e::kPathFileAccessError},
      {FileCondition::kNoFreeHandle, e::kPathFileAccessError},
  });
  // A define line that fills the first block exactly, and one more line.
  const std::string block_line = "define A " + std::string(512 - 11, '1') + "\r\n";
  struct Case {
    std::string defs;
    std::size_t bad_spot;
    const char* statement;
    std::string names;
  };
  const std::vector<Case> cases = {
      // The first block, read by read_item(): NAMES.H holds its header lines.
      {kSmallDefs, 0, "00A3", kHeaders},
      // The refill made by end_of_data_test() after the first line.
      {block_line + "x\r\n", 512, "0101", kHeaders + "#" + block_line},
  };
  for (const ConditionRow& row : rows) {
    SCOPED_TRACE(std::string("reading DEFS.CON: ") + host::condition_name(row.condition));
    for (const Case& c : cases) {
      Outcome outcome = run(Scenario{c.defs, kOldNames, [&](MemoryFileSystem& files) {
                                       files.fail_reads_at("DEFS.CON", c.bad_spot, row.condition);
                                     }});
      EXPECT_EQ(outcome.exit_code, row.error);
      EXPECT_EQ(outcome.standard_output, shown(kUpToConverting) + written_report(row.error, c.statement));
      EXPECT_EQ(outcome.names, c.names);
      EXPECT_EQ(outcome.handles_left_open, 0);
    }
  }
}

// A regular DEFS.CON is read in large requests; a read that fails ends the
// run exactly as it ends when every request asks for one block: the same
// report at the same statement, the same exit code, the same NAMES.H. Both
// runs meet the same bad spot of the medium.
TEST(FileErrorsTest, ReadingDefsConFailingPartWayEndsAsWithBlockSizedRequests) {
  // Lines of varied length, so that block boundaries fall inside lines, and
  // the driver reads past the second large request.
  std::string lines;
  for (std::size_t i = 0; lines.size() < 3 * 65536; ++i) {
    lines += (i % 7 == 3 ? "   // note " : "define NAME_") + std::to_string(i) + std::string(i % 23, ' ') + " " +
             std::to_string(i * 37) + "\r\n";
  }
  auto with_at = [&](std::size_t offset, const std::string& bytes) {
    return lines.substr(0, offset) + bytes + lines.substr(offset);
  };
  // The stop marker begins the line that the block holding `offset` begins in.
  const std::size_t marker_line = lines.rfind("\r\n", 30000 - 30000 % 512) + 2;
  const std::string ctrl_z = "\x1A";
  struct Case {
    const char* what;
    std::string defs;
    std::size_t bad_spot;
    int exit_code;
    std::optional<std::string> statement;  // the report's statement, when one is written
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"inside the first block", lines, 100, 57, "00A3"},
      {"the first byte of a block", lines, 7 * 512, 57, "00A3"},
      {"the last byte of a block", lines, 7 * 512 - 1, 57, "00A3"},
      {"in the middle of the second large request", lines, 65536 + 30000, 57, "00A3"},
      {"in the last block of the second large request", lines, 2 * 65536 - 5, 57, "00A3"},
      {"the first byte of a large request", lines, 65536, 57, "00A3"},
      // The line ends where the block does: the End-of-data test reads the
      // next one.
      {"the block after a line that ends with its block",
       lines.substr(0, 1000) + std::string(1536 - 1000 - 2, 'v') + "\r\n" + lines, 1536, 57,
       "0101"},
      // The blocks from the Ctrl-Z on are never needed; the one that holds
      // it is.
      {"after a Ctrl-Z, within the large request", with_at(20000, ctrl_z), 20000 + 3000, 0, std::nullopt},
      {"after a Ctrl-Z, within its block", with_at(20000 - 20000 % 512, ctrl_z), 20000 - 20000 % 512 + 100, 57,
       "00A3"},
      {"after the stop marker, within the large request", with_at(marker_line, "// EOF\r\n"), 30000, 0, std::nullopt},
      {"after the end of the file", lines.substr(0, 70000), 70000, 0, std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto prepare = [&](MemoryFileSystem& files) {
      files.fail_reads_at("DEFS.CON", c.bad_spot, FileCondition::kHardwareFault);
    };
    Outcome large = run(Scenario{c.defs, kOldNames, prepare});
    // Every read returns at most one block, as requests of one block do.
    Outcome blocks = run(Scenario{c.defs, kOldNames, [&](MemoryFileSystem& files) {
                                    prepare(files);
                                    files.limit_read_size(512);
                                  }});
    EXPECT_EQ(large.exit_code, c.exit_code);
    EXPECT_EQ(large.exit_code, blocks.exit_code);
    if (c.statement) {
      EXPECT_EQ(large.standard_output, shown(kUpToConverting) + written_report(e::kDeviceIoError, *c.statement));
    } else {
      EXPECT_EQ(large.standard_output, shown(kAllLines));
    }
    EXPECT_EQ(large.standard_output, blocks.standard_output);
    ASSERT_TRUE(large.names.has_value());
    // Past the first block, the lines before the bad spot are written.
    if (c.bad_spot < 512) {
      EXPECT_EQ(large.names, kHeaders);
    } else {
      EXPECT_GT(large.names->size(), kHeaders.size() + 512);
    }
    EXPECT_EQ(large.names, blocks.names);
    EXPECT_EQ(large.handles_left_open, 0);
  }
}

}  // namespace
}  // namespace korvidal::app
