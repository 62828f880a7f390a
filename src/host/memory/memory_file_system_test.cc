/*
 * Drives the in-memory file system through its public requests and checks what they leave behind.
 * The first test sends eleven requests, some made to fail, and compares the same events twice: as
 * text in the shared log, then as the records that log() builds from that text. The second steps
 * over a file with reads of two sizes to find the exact edge of a bad spot. Each test sets up its
 * own file system, so no fault or position carries over.
 */
#include "host/memory/memory_file_system.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace korvidal::host::memory {
namespace {

// The file requests are recorded once, as events of the host's log; the
// records that tests look at are read back from those events.
TEST(MemoryFileSystemTest, RequestsReadBackFromTheOneLogAsTheyWereMade) {
  EventLog events;
  MemoryFileSystem files(events);
  files.add_file("DEFS.CON", "define A 1\r\n");
  FileHandle in = files.open_for_reading("DEFS.CON").handle;
  std::array<std::uint8_t, 8> block{};
  files.read_block(in, block);
  // The file holds 12 bytes and 8 are read, so without the fault this read would deliver the last
  // 4.
  files.fail_next(Request::kRead, "DEFS.CON", FileCondition::kWriteFault);
  files.read_block(in, block);
  // Asked before the close, since a file that is not open counts as 0 bytes read; the failed read
  // has not moved the position past 8.
  EXPECT_EQ(files.bytes_read_from("DEFS.CON"), 8U);
  files.close(in);
  // Opening for writing does not make a missing file, so create_empty() has to come before the
  // second attempt.
  EXPECT_EQ(files.open_for_writing("NAMES.H").failure, FileCondition::kFileMissing);
  files.create_empty("NAMES.H");
  FileHandle out = files.open_for_writing("NAMES.H").handle;
  const std::array<std::uint8_t, 3> bytes = {'a', 'b', 'c'};
  files.write_block(out, bytes);
  files.cut_to_length(out, 2);
  // A cut to 0 is logged without a length, and must still read back as a cut with 0 asked.
  files.cut_to_length(out, 0);
  files.close(out);

  EXPECT_EQ(events.events(), (std::vector<std::string>{
                                 "files: open for reading DEFS.CON",
                                 "files: read DEFS.CON 8 -> 8",
                                 "files: read DEFS.CON 8 -> 0: write fault",
                                 "files: close DEFS.CON",
                                 "files: open for writing NAMES.H: file missing",
                                 "files: create NAMES.H",
                                 "files: open for writing NAMES.H",
                                 "files: write NAMES.H 3 -> 3",
                                 "files: cut NAMES.H to 2",
                                 "files: cut NAMES.H",
                                 "files: close NAMES.H",
                             }));
  struct Row {
    Request request;
    const char* name;
    std::size_t asked;
    std::size_t done;
    FileCondition failure;
  };
  // One row for each event above, in the same order. A cut keeps its length in `asked` and leaves
  // `done` at 0.
  const std::vector<Row> rows = {
      {Request::kOpenRead, "DEFS.CON", 0, 0, FileCondition::kNone},
      {Request::kRead, "DEFS.CON", 8, 8, FileCondition::kNone},
      {Request::kRead, "DEFS.CON", 8, 0, FileCondition::kWriteFault},
      {Request::kClose, "DEFS.CON", 0, 0, FileCondition::kNone},
      {Request::kOpenWrite, "NAMES.H", 0, 0, FileCondition::kFileMissing},
      {Request::kCreate, "NAMES.H", 0, 0, FileCondition::kNone},
      {Request::kOpenWrite, "NAMES.H", 0, 0, FileCondition::kNone},
      {Request::kWrite, "NAMES.H", 3, 3, FileCondition::kNone},
      {Request::kCut, "NAMES.H", 2, 0, FileCondition::kNone},
      {Request::kCut, "NAMES.H", 0, 0, FileCondition::kNone},
      {Request::kClose, "NAMES.H", 0, 0, FileCondition::kNone},
  };
  std::vector<RequestRecord> log = files.log();
  // Ends the test on a mismatch, because the loop indexes `log` by the row count.
  ASSERT_EQ(log.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Only `files` writes to this log, so event i is the text that record i was read from.
    SCOPED_TRACE(events.events()[i]);
    EXPECT_EQ(log[i].request, rows[i].request);
    EXPECT_EQ(log[i].name, rows[i].name);
    EXPECT_EQ(log[i].asked, rows[i].asked);
    EXPECT_EQ(log[i].done, rows[i].done);
    EXPECT_EQ(log[i].failure, rows[i].failure);
  }
  EXPECT_EQ(files.log_of(Request::kCut).size(), 2U);
}

TEST(MemoryFileSystemTest, BadSpotFailsEveryReadThatWouldDeliverItAndNoOther) {
  MemoryFileSystem files;
  files.add_file("DEFS.CON", std::string(40, 'x'));
  files.fail_reads_at("DEFS.CON", 20, FileCondition::kHardwareFault);
  FileHandle in = files.open_for_reading("DEFS.CON").handle;
  // The sizes are chosen to meet the spot at 20: 16 + 4 ends just short of it, while 16 + 16 runs
  // across it.
  std::array<std::uint8_t, 16> block{};
  std::array<std::uint8_t, 4> small{};
  EXPECT_EQ(files.read_block(in, block).count, 16U);                              // 0 to 15: short of it
  EXPECT_EQ(files.read_block(in, block).failure, FileCondition::kHardwareFault);  // 16 to 31
  EXPECT_EQ(files.bytes_read_from("DEFS.CON"), 16U);                              // moved nothing
  EXPECT_EQ(files.read_block(in, small).count, 4U);                               // 16 to 19
  EXPECT_EQ(files.read_block(in, small).failure, FileCondition::kHardwareFault);  // 20 to 23, again
  // Unlike a fault from fail_next(), the spot is not used up by the read that hits it.
  EXPECT_EQ(files.read_block(in, small).failure, FileCondition::kHardwareFault);
  files.close(in);
}

}  // namespace
}  // namespace korvidal::host::memory
