#include "textfile/definitions_reader.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "errors/run_time_error.h"
#include "errors/testing/raised_error.h"
#include "host/memory/memory_file_system.h"
#include "textfile/testing/whole_file_cases.h"

namespace korvidal::textfile {
namespace {

using namespace std::string_literals;
using errors::testing::raised_error;
using host::FileKind;
using host::memory::MemoryFileSystem;
using host::memory::Request;

// What the driver's loop sees: one read_item(), then, unless the item is
// the stop marker, one end_of_data_test(), until the test is true or a read
// fails.
std::vector<std::string> driver_view(DefinitionsReader& reader) {
  std::vector<std::string> seen;
  for (int pass = 0; pass < 100; ++pass) {
    std::string item;
    std::optional<errors::ErrorCode> failed = raised_error([&] { item = reader.read_item(); });
    if (failed) {
      seen.push_back("error " + std::to_string(*failed));
      break;
    }
    seen.push_back("item [" + item + "]");
    if (item.starts_with("// EOF")) break;
    bool end = reader.end_of_data_test();
    seen.push_back(end ? "end" : "more");
    if (end) break;
  }
  return seen;
}

// DEFS.CON holding `bytes`, opened by a reader of its own.
struct Reading {
  explicit Reading(const std::string& bytes, FileKind kind = FileKind::kRegular) {
    files.add_file("DEFS.CON", bytes, kind);
    reader.open("DEFS.CON");
  }

  MemoryFileSystem files;
  DefinitionsReader reader{files};
};

class DefinitionsReaderTest : public ::testing::Test {
 protected:
  void open(const std::string& bytes, FileKind kind = FileKind::kRegular) {
    files.add_file("DEFS.CON", bytes, kind);
    reader.open("DEFS.CON");
  }

  std::string read() { return std::string(reader.read_item()); }

  bool at_end() { return reader.end_of_data_test(); }

  MemoryFileSystem files;
  DefinitionsReader reader{files};
  OpenFiles open_files{&reader};
};

const std::string kCtrlZ = "\x1A";

TEST_F(DefinitionsReaderTest, ItemsAndEndOfDataFollowTheBytesOfTheFile) {
  std::size_t with_reader = 0;
  for (const testing::WholeFileCase& c : testing::whole_file_cases().cases) {
    if (c.reader.empty()) continue;
    ++with_reader;
    SCOPED_TRACE(c.name);
    Reading reading(c.defs);
    EXPECT_EQ(driver_view(reading.reader), c.reader);
  }
  EXPECT_GT(with_reader, 0U) << "no case of whole_files.txt gives the reader's answers";
}

TEST_F(DefinitionsReaderTest, NoItemAtAllFailsAtOnceAndKeepsFailing) {
  for (const std::string& bytes : {""s, kCtrlZ, kCtrlZ + "define X 1\r\n", "   "s}) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    Reading reading(bytes);
    EXPECT_EQ(raised_error([&] { reading.reader.read_item(); }), errors::error::kInputPastEndOfFile);
    EXPECT_TRUE(reading.reader.end_of_data_test());
    EXPECT_EQ(raised_error([&] { reading.reader.read_item(); }), errors::error::kInputPastEndOfFile);
  }
}

TEST_F(DefinitionsReaderTest, TrailingSpacesOfAnyRunLengthGoAndTheRestStays) {
  // Runs of trailing spaces from none to past two words of eight, behind
  // texts with spaces inside and leading blanks that are gathered (a TAB).
  const std::vector<std::string> texts = {"x", "x y", "ab        cd", "x       ", "define SHOTGUN 21"};
  for (const std::string& lead : {""s, "   "s, "\t"s, " \t  \t"s}) {
    for (const std::string& text : texts) {
      std::string kept = text.substr(0, text.find_last_not_of(' ') + 1);
      for (std::size_t spaces = 0; spaces <= 20; ++spaces) {
        SCOPED_TRACE(::testing::PrintToString(lead + text) + " and " + std::to_string(spaces) + " spaces");
        Reading reading(lead + text + std::string(spaces, ' ') + "\r\n");
        EXPECT_EQ(driver_view(reading.reader), (std::vector<std::string>{"item [" + kept + "]", "end"}));
      }
    }
  }
}

TEST_F(DefinitionsReaderTest, ItemSpanningBlocksAndPiecesIsGatheredWhole) {
  // 1300 bytes of varied text cross two block boundaries and five piece
  // boundaries; the leading spaces shift both out of step.
  std::string text;
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t i = 0; i < 1300; ++i) text += letters[(i * 7) % letters.size()];
  open("   " + text + "   \r\nnext\r\n");
  EXPECT_EQ(read(), text);
  EXPECT_FALSE(at_end());
  EXPECT_EQ(read(), "next");
  EXPECT_TRUE(at_end());
}

TEST_F(DefinitionsReaderTest, DiskFileIsReadInRequestsOf512Bytes) {
  std::string line = "define " + std::string(1193, 'y') + "\r\n";  // 1202 bytes in all
  open(line + line);
  EXPECT_EQ(read(), line.substr(0, line.size() - 2));
  EXPECT_FALSE(at_end());
  EXPECT_EQ(read(), line.substr(0, line.size() - 2));
  EXPECT_TRUE(at_end());
  std::vector<host::memory::RequestRecord> reads = files.log_of(Request::kRead);
  ASSERT_EQ(reads.size(), 6U);  // 512, 512, 512, 512, 356, then the empty read at the end
  for (const auto& r : reads) EXPECT_EQ(r.asked, kBlockSize);
  EXPECT_EQ(reads.back().done, 0U);
}

TEST_F(DefinitionsReaderTest, CharacterDeviceIsReadByteByByteAndCtrlZIsData) {
  Reading reading("define A" + kCtrlZ + "1\r\nx\r\n", FileKind::kCharacterDevice);
  EXPECT_EQ(driver_view(reading.reader),
            (std::vector<std::string>{"item [define A" + kCtrlZ + "1]", "more", "item [x]", "end"}));
  std::vector<host::memory::RequestRecord> reads = reading.files.log_of(Request::kRead);
  EXPECT_EQ(reads.size(), 16U);  // 15 bytes, then the read that finds the end
  for (const auto& r : reads) EXPECT_EQ(r.asked, 1U);
}

TEST_F(DefinitionsReaderTest, PipeIsReadInBlocksAndEndsAtItsFirstCtrlZ) {
  // A FIFO hands out what its writer has written so far: reads come back
  // short, here 3 bytes at most, and the Ctrl-Z ends the data all the same.
  for (std::size_t limit : {std::size_t{3}, kBlockSize}) {
    SCOPED_TRACE(limit);
    MemoryFileSystem pipe;
    pipe.add_file("DEFS.CON", "define A 1\r\ndefine B" + kCtrlZ + "2\r\ndefine C 3\r\n", FileKind::kFifo);
    pipe.limit_read_size(limit);
    DefinitionsReader pipe_reader(pipe);
    pipe_reader.open("DEFS.CON");
    EXPECT_EQ(driver_view(pipe_reader),
              (std::vector<std::string>{"item [define A 1]", "more", "item [define B]", "end"}));
    for (const auto& r : pipe.log_of(Request::kRead)) EXPECT_EQ(r.asked, kBlockSize);
  }
}

TEST_F(DefinitionsReaderTest, EndOfDataTestConsumesNothing) {
  open("x\r\n y,z");
  EXPECT_FALSE(at_end());  // before the first read too
  EXPECT_FALSE(at_end());
  EXPECT_EQ(read(), "x");
  EXPECT_FALSE(at_end());
  EXPECT_FALSE(at_end());
  EXPECT_EQ(read(), "y");
  EXPECT_FALSE(at_end());
  EXPECT_EQ(read(), "z");
  EXPECT_TRUE(at_end());
  EXPECT_TRUE(at_end());
}

TEST_F(DefinitionsReaderTest, EndOfDataIsNeverLeftAgain) {
  struct Case {
    const char* what;
    std::string before;
    std::string item;
  };
  for (const Case& c : {Case{"physical end", "ab", "ab"}, Case{"Ctrl-Z", "ab" + kCtrlZ, "ab"}}) {
    SCOPED_TRACE(c.what);
    Reading reading(c.before);
    EXPECT_EQ(reading.reader.read_item(), c.item);
    EXPECT_TRUE(reading.reader.end_of_data_test());
    std::size_t reads_at_end = reading.files.log_of(Request::kRead).size();

    // The file grows behind the reader's back: the end stays the end.
    reading.files.add_file("DEFS.CON", "ab define MORE 1\r\n");
    EXPECT_TRUE(reading.reader.end_of_data_test());
    EXPECT_EQ(raised_error([&] { reading.reader.read_item(); }), errors::error::kInputPastEndOfFile);
    EXPECT_TRUE(reading.reader.end_of_data_test());
    EXPECT_EQ(reading.files.log_of(Request::kRead).size(), reads_at_end);
  }
}

TEST_F(DefinitionsReaderTest, FailedReadDuringEndOfDataTestRaisesItsError) {
  open("ab\r\n");
  EXPECT_EQ(read(), "ab");
  files.fail_next(Request::kRead, "DEFS.CON", host::FileCondition::kSharingConflict);
  EXPECT_EQ(raised_error([&] { at_end(); }), errors::error::kPermissionDenied);
}

TEST_F(DefinitionsReaderTest, OpenLooksUpTheNameWithoutRegardToLetterCase) {
  files.add_file("defs.con", "define LOWER 1\r\n");
  reader.open("DEFS.CON");
  EXPECT_EQ(read(), "define LOWER 1");
  ASSERT_EQ(files.log_of(Request::kOpenRead).size(), 1U);
  EXPECT_EQ(files.log_of(Request::kOpenRead)[0].name, "defs.con");
}

TEST_F(DefinitionsReaderTest, OpenWhoseLookupRunsOutOfMemoryOpensNothing) {
  files.add_file("defs.con", "define LOWER 1\r\n");
  files.fail_listing(host::memory::ListingFault::kOutOfMemory);
  EXPECT_THROW(reader.open("DEFS.CON"), std::bad_alloc);
  EXPECT_TRUE(open_files.empty());
  EXPECT_TRUE(files.log_of(Request::kOpenRead).empty());
}

}  // namespace
}  // namespace korvidal::textfile
