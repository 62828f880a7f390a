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
  for (const ConditionRow& row : rows) {
    // The first block, read by read_item(): NAMES.H holds its header lines.
    expect_outcome(row, Request::kRead, "DEFS.CON", 0, Scenario{kSmallDefs, kOldNames, {}},
                   shown(kUpToConverting) + written_report(row.error, "00A3"), kHeaders);
    // The refill made by end_of_data_test() after the only line.
    expect_outcome(row, Request::kRead, "DEFS.CON", 1, Scenario{kSmallDefs, kOldNames, {}},
                   shown(kUpToConverting) + written_report(row.error, "0101"), kHeaders + "#define A 1\r\n");
  }
}

}  // namespace
}  // namespace korvidal::app
