#include "textfile/definitions_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // The bound turns a reader that never reports the end into a failed comparison instead of a
  // hang.
  for (int pass = 0; pass < 100; ++pass) {
    std::string item;
    // The item is copied inside the call, since its bytes last only until the next read_item().
    // After an error nothing but the error is recorded.
    std::optional<errors::ErrorCode> failed = raised_error([&] { item = reader.read_item(); });
    if (failed) {
      seen.push_back("error " + std::to_string(*failed));
      break;
    }
    seen.push_back("item [" + item + "]");
    // The marker stops the loop before the end is asked for, so such a list closes with the item
    // itself, without "more" or "end".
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
  // Tests that need another directory entry or a planted failure first call reader.open()
  // themselves, because this helper adds an exact DEFS.CON.
  void open(const std::string& bytes, FileKind kind = FileKind::kRegular) {
    files.add_file("DEFS.CON", bytes, kind);
    reader.open("DEFS.CON");
  }

  std::string read() { return std::string(reader.read_item()); }

  bool at_end() { return reader.end_of_data_test(); }

  MemoryFileSystem files;
  DefinitionsReader reader{files};
};

// Joined to other text with + because a hex escape takes in every hex digit behind it: written in
// one literal with "define", it would swallow the d, e and f.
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
  // Guards against passing with nothing compared, since cases without reader answers are skipped
  // above.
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
      // Spaces that end the text itself merge with the added run and must go too, so "x" followed
      // by spaces keeps only "x"; inner spaces stay.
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
  // 7 and 62, the number of letters, share no factor, so all 62 appear before the pattern repeats.
  // As 62 does not divide 512, bytes taken from the wrong block do not match.
  for (std::size_t i = 0; i < 1300; ++i) text += letters[(i * 7) % letters.size()];
  // Three leading spaces put the block boundaries at text offsets 509 and 1021.
  open("   " + text + "   \r\nnext\r\n");
  EXPECT_EQ(read(), text);
  EXPECT_FALSE(at_end());
  EXPECT_EQ(read(), "next");
  EXPECT_TRUE(at_end());
}

TEST_F(DefinitionsReaderTest, DiskFileIsReadInLargeRequests) {
  std::string line = "define " + std::string(29993, 'y') + "\r\n";  // 30002 bytes in all
  open(line + line + line + line + line);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(read(), line.substr(0, line.size() - 2));
    EXPECT_EQ(at_end(), i == 4);
  }
  std::vector<host::memory::RequestRecord> reads = files.log_of(Request::kRead);
  ASSERT_EQ(reads.size(), 4U);  // 65536, 65536, 18938, then the empty read at the end
  for (const auto& r : reads) EXPECT_EQ(r.asked, kLargeRequest);
  EXPECT_EQ(reads[2].done, 5 * line.size() - 2 * kLargeRequest);
  EXPECT_EQ(reads.back().done, 0U);
}

TEST_F(DefinitionsReaderTest, FailedLargeRequestIsReadAgainABlockAtATimeUpToTheFailingBlock) {
  // 70000 bytes of lines of 100 bytes; a bad spot in the ninth block of
  // the first large request.
  const std::string line = "define X " + std::string(89, 'x') + "\r\n";
  std::string lines;
  while (lines.size() < 70000) lines += line;
  open(lines);
  files.fail_reads_at("DEFS.CON", 8 * kBlockSize + 7, host::FileCondition::kHardwareFault);
  std::vector<std::string> seen = driver_view(reader);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "error " + std::to_string(errors::error::kDeviceIoError));
  // Every item of the first eight blocks, and not one more: the item that
  // the ninth block completes is lost with it.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "item [" + line.substr(0, 98) + "]"), 8 * kBlockSize / 100);
  std::vector<std::string> requests;
  for (const auto& r : files.log_of(Request::kRead)) {
    requests.push_back(std::to_string(r.asked) + " -> " + std::to_string(r.done) +
                       (r.failure == host::FileCondition::kNone ? "" : " failed"));
  }
  std::vector<std::string> expected = {std::to_string(kLargeRequest) + " -> 0 failed"};
  for (int block = 0; block < 8; ++block) expected.push_back("512 -> 512");
  expected.push_back("512 -> 0 failed");
  EXPECT_EQ(requests, expected);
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
  // The space before y is trimmed from the item but still counts as data to the test.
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
    // Counted once the end is known; the equal count below shows that later calls answer from
    // memory without asking the file.
    std::size_t reads_at_end = reading.files.log_of(Request::kRead).size();

    // The file grows behind the reader's back: the end stays the end.
    reading.files.add_file("DEFS.CON", "ab define MORE 1\r\n");
    EXPECT_TRUE(reading.reader.end_of_data_test());
    EXPECT_EQ(raised_error([&] { reading.reader.read_item(); }), errors::error::kInputPastEndOfFile);
    EXPECT_TRUE(reading.reader.end_of_data_test());
    EXPECT_EQ(reading.files.log_of(Request::kRead).size(), reads_at_end);
  }
}

TEST_F(DefinitionsReaderTest, LineFeedWithoutItsCarriageReturnIsNotedWhereItIsTaken) {
  struct Case {
    const char* what;
    std::string bytes;
    bool noted;
  };
  std::string line_feeds_only;  // one item of 40000 gathered bytes: 5
  for (int i = 0; i < 4000; ++i) line_feeds_only += "define A 1\n";
  // Lines with CR LF ends up to 10 bytes before the end of the first large
  // request, so that what follows them crosses into the second one: the
  // byte at kLargeRequest - 1 is the last of the first request.
  // Three items, each below the longest.
  auto line_of = [](std::size_t size) { return "define X " + std::string(size - 11, 'x') + "\r\n"; };
  const std::string first_request = line_of(30000) + line_of(30000) + line_of(kLargeRequest - 10 - 60000);
  const std::string nine(9, 'y');  // up to the last byte of the first request
  // clang-format off
  const Case cases[] = {
      {"CR LF line ends",                      "define A 1\r\ndefine B 2\r\n",        false},
      {"LF line ends",                         "define A 1\ndefine B 2\n",              true},
      {"one line end without its CR",          "define A 1\r\n\r\n\ndefine B 2\r\n", true},
      {"a CR alone",                           "define A 1\rdefine B 2\r\n",           false},
      {"LFs after a Ctrl-Z",                   "define A 1\r\n" + kCtrlZ + "x\ny\n",   false},
      {"LFs after the stop marker",            "define A 1\r\n// EOF\r\nx\ny\n",     false},
      {"CR LF in a quoted item",               "\"x\r\ny\"\r\n",                      false},
      {"LF alone in a quoted item",            "\"x\ny\"\r\n",                         true},
      {"LF right after the opening quote",     "\"\nx\"\r\n",                          true},
      {"CR, NUL, LF in a quoted item",         "\"x\r"s + '\0' + "\ny\"\r\n",          true},
      {"LF after the closing quote",           "\"x\"\n",                               true},
      {"CR LF across blocks",                  std::string(511, 'x') + "\r\ny\r\n",    false},
      {"CR LF across blocks, quoted",          "\"" + std::string(510, 'x') + "\r\ny\"", false},
      {"LF alone at a block's start, quoted",  "\"" + std::string(511, 'x') + "\ny\"",   true},
      {"CR LF across large requests",          first_request + nine + "\r\ny\r\n",      false},
      {"CR LF across large requests, quoted",  first_request + "\"" + nine.substr(1) + "\r\ny\"", false},
      {"LF alone at a large request's start",  first_request + nine + "y\nz\r\n",       true},
      {"LF alone at a large request's start, quoted", first_request + "\"" + nine + "\nz\"", true},
      {"LF line ends in an item over 32766",   line_feeds_only,                          true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reading reading(c.bytes);
    driver_view(reading.reader);
    EXPECT_EQ(reading.reader.bare_line_feed_seen(), c.noted);
  }
}

TEST_F(DefinitionsReaderTest, LineFeedWithoutItsCarriageReturnIsNotedInTheWholeFilesThatWarn) {
  for (const testing::WholeFileCase& c : testing::whole_file_cases().cases) {
    SCOPED_TRACE(c.name);
    Reading reading(c.defs);
    driver_view(reading.reader);
    EXPECT_EQ(reading.reader.bare_line_feed_seen(), c.warns);
  }
}

TEST_F(DefinitionsReaderTest, LineFeedWithoutItsCarriageReturnCountsOnlyOnceTaken) {
  open("define A 1\r\ndefine B 2\ndefine C 3\r\n");
  EXPECT_EQ(read(), "define A 1");
  EXPECT_FALSE(at_end());
  EXPECT_FALSE(reader.bare_line_feed_seen());  // in the read buffer, not yet taken
  EXPECT_EQ(read(), "define B 2define C 3");
  EXPECT_TRUE(reader.bare_line_feed_seen());
}

TEST_F(DefinitionsReaderTest, FailedReadDuringEndOfDataTestRaisesItsError) {
  // The first line ends with the first block; the second block cannot be
  // read.
  open(std::string(kBlockSize - 2, 'a') + "\r\nb\r\n");
  files.fail_reads_at("DEFS.CON", kBlockSize, host::FileCondition::kSharingConflict);
  EXPECT_EQ(read(), std::string(kBlockSize - 2, 'a'));
  EXPECT_EQ(raised_error([&] { at_end(); }), errors::error::kPermissionDenied);
}

TEST_F(DefinitionsReaderTest, OpenLooksUpTheNameWithoutRegardToLetterCase) {
  // Only the lower-case entry exists, so the exact name misses and the listing has to find it.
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
  EXPECT_FALSE(reader.is_open());
  EXPECT_TRUE(files.log_of(Request::kOpenRead).empty());
}

}  // namespace
}  // namespace korvidal::textfile
