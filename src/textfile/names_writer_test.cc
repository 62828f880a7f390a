/*
 * Runs a NamesWriter on an in-memory file system that logs requests and can be made short of room
 * or made to fail. The tests hand lines to the writer, then compare the logged requests and the
 * file's contents with what a 512-byte buffer must yield, before and after closing. The fixture
 * keeps DEFS.CON open beside the writer, while tests that loop over cases build a fresh Writing
 * for each, so that logs and contents never mix. After a failed write or close, a further
 * close_all() must raise nothing and write nothing more.
 */
#include "textfile/names_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "errors/run_time_error.h"
#include "errors/testing/raised_error.h"
#include "host/memory/memory_file_system.h"
#include "textfile/definitions_reader.h"

namespace korvidal::textfile {
namespace {

using errors::testing::raised_error;
using host::FileCondition;
using host::FileKind;
using host::memory::MemoryFileSystem;
using host::memory::Request;
using host::memory::RequestRecord;

// The sizes of the write requests made so far.
std::vector<std::size_t> write_sizes(const MemoryFileSystem& files) {
  std::vector<std::size_t> sizes;
  // `asked` is the size requested, not the size taken: with room for 700 bytes, the second block
  // is still listed as 512 although only 188 bytes of it fit.
  for (const RequestRecord& r : files.log_of(Request::kWrite)) sizes.push_back(r.asked);
  return sizes;
}

// The kinds of request made so far on `name`, in order.
std::vector<Request> requests_on(const MemoryFileSystem& files, const std::string& name) {
  std::vector<Request> kinds;
  for (const RequestRecord& r : files.log()) {
    if (r.name == name) kinds.push_back(r.request);
  }
  return kinds;
}

// Writes a line `length` bytes long with its line end, made of `fill`, with
// a "#" before it when `prefixed` and there is room; returns its bytes.
std::string write_line_of_length(NamesWriter& writer, std::size_t length, bool prefixed, char fill) {
  // A prefixed line needs at least 3 bytes, the "#" and CR LF, so a 2-byte line goes out as an
  // empty one without prefix.
  bool with_prefix = prefixed && length >= 3;
  // `length` must be 2 or more, or the unsigned subtraction wraps. With a prefix, 77 gives 74
  // bytes of text, 1 of prefix and 2 of line end.
  std::string text(length - 2 - (with_prefix ? 1 : 0), fill);
  if (!with_prefix) {
    writer.write_line(text);
    return text + "\r\n";
  }
  writer.write_line("#", text);
  return "#" + text + "\r\n";
}

// A writer on a file system of its own, DEFS.CON not open.
struct Writing {
  // The order of the members matters: the reader and the writer are built on `files`, and the
  // writer on the reader too, so each must exist before the next and outlive it.
  MemoryFileSystem files;
  DefinitionsReader reader{files};  // never opened
  NamesWriter writer{files, reader};

  // As the program closes its files at the end: the first opened first.
  void close_all() {
    reader.close();
    writer.close();
  }
};

// The shared setting for the tests: DEFS.CON exists and is open before each test body runs, and
// NAMES.H is left to the test, which may first add an old file, a link or a fault. The writer
// holds references to the two members above it, so their order must stay.
class NamesWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.add_file("DEFS.CON", "define A 1\r\n");
    reader.open("DEFS.CON");
  }

  void open_names() { writer.open("NAMES.H"); }

  // Adds to `expected` only after write_line() has returned. Tests that call the writer directly
  // bypass `expected` and must keep their own copy of the bytes.
  void write(const std::string& text) {
    writer.write_line(text);
    expected += text + "\r\n";
  }

  // The reader goes first, so DEFS.CON is already closed when the writer's last write-out or close
  // raises. Calling this again is the second pass that the failure tests rely on.
  void close_all() {
    reader.close();
    writer.close();
  }

  // Writes lines of varied text that make `total` bytes of output in all
  // (total >= 2).
  void write_output_of(std::size_t total) {
    std::size_t left = total;
    char letter = 'a';
    // Each line here is 8 + 90 + 2 = 100 bytes. Stopping below 102 leaves at least 2 bytes for the
    // last line: 600 gives five lines of 100 and a last one of 98 letters, and 102 gives one line
    // and then an empty one.
    while (left >= 102) {
      write("#define " + std::string(90, letter));
      // The letter changes from line to line so that a block written twice or out of place shows
      // up in the contents.
      letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
      left -= 100;
    }
    write(std::string(left - 2, letter));
  }

  MemoryFileSystem files;
  DefinitionsReader reader{files};
  NamesWriter writer{files, reader};
  std::string expected;  // every byte handed to write_line(), with its CR LF
};

TEST_F(NamesWriterTest, BlocksReachTheFileOnlyWhenAByteArrivesAtAFullBuffer) {
  struct Case {
    std::size_t total;
    std::vector<std::size_t> writes_before_close;
    std::vector<std::size_t> writes_at_close;
  };
  // A total of n bytes has sent (n - 1) / 512 blocks before the close: 1 for 1024, because the
  // second block is full but no byte has followed it, and 2 for 1025. The close sends the rest, as
  // 1600 - 3 * 512 = 64.
  const std::vector<Case> cases = {
      {2, {}, {2}},
      {511, {}, {511}},
      {512, {}, {512}},
      {513, {512}, {1}},
      {1024, {512}, {512}},
      {1025, {512, 512}, {1}},
      {1600, {512, 512, 512}, {64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    for (bool prefixed : {false, true}) {
      SCOPED_TRACE(prefixed ? "lines with a prefix" : "lines without one");
      Writing w;
      w.writer.open("NAMES.H");
      std::string all;
      for (std::size_t left = c.total; left > 0;) {
        std::size_t line = std::min<std::size_t>(left, 77);
        // With 78 bytes left, for example, the lines are 74 and 4 bytes instead of 77 and 1, since
        // a single byte could not hold even CR LF.
        if (left > line && left - line < 3) line -= 3;  // room for a whole last line: its line end, its prefix
        all += write_line_of_length(w.writer, line, prefixed, static_cast<char>('A' + left % 26));
        left -= line;
      }
      // Checks the splitting above first, since the expected write sizes hold only for exactly
      // this total.
      ASSERT_EQ(all.size(), c.total);
      EXPECT_EQ(write_sizes(w.files), c.writes_before_close);
      EXPECT_EQ(w.files.contents("NAMES.H"), all.substr(0, 512 * c.writes_before_close.size()));

      w.close_all();
      // The log runs from the start of the case, so the writes made at the close are expected
      // after the earlier ones, not alone.
      std::vector<std::size_t> all_writes = c.writes_before_close;
      all_writes.insert(all_writes.end(), c.writes_at_close.begin(), c.writes_at_close.end());
      EXPECT_EQ(write_sizes(w.files), all_writes);
      EXPECT_EQ(w.files.contents("NAMES.H"), all);
    }
  }
}

TEST_F(NamesWriterTest, LineThatEndsOnABlockBoundaryLeavesThatBlockUntilTheNextByte) {
  // Lines by their length with the line end; the ones that cross a boundary
  // take the other way into the buffer than those that fit.
  const std::vector<std::vector<std::size_t>> cases = {
      {424, 600},       // crosses the first boundary and ends on the second
      {1024},           // from the start to the second boundary
      {511, 513},       // crosses by one byte, ends on the second
      {100, 1436, 3},   // crosses two boundaries, ends on the third, then one more line
      {512, 512, 512},  // each fits exactly
      {510, 4, 2},      // its line end across the boundary, then an empty line
  };
  for (const std::vector<std::size_t>& lines : cases) {
    for (bool prefixed : {false, true}) {
      SCOPED_TRACE(testing::PrintToString(lines) + (prefixed ? " with a prefix" : ""));
      Writing w;
      w.writer.open("NAMES.H");
      std::string all;
      for (std::size_t length : lines) {
        // The letter follows from the bytes so far, so neighbouring lines differ: in the first
        // case the second line starts after 424 bytes and is made of 'i', as 424 % 26 is 8.
        all += write_line_of_length(w.writer, length, prefixed, static_cast<char>('a' + all.size() % 26));
        // Only the blocks before the last byte so far have gone out.
        std::size_t blocks = (all.size() - 1) / 512;
        // After 424 and 600 bytes the total is 1024 and (1024 - 1) / 512 is 1: one write so far,
        // with a full block still in the buffer.
        EXPECT_EQ(write_sizes(w.files), std::vector<std::size_t>(blocks, 512))
            << "after " << all.size() << " bytes";
        EXPECT_EQ(w.files.contents("NAMES.H"), all.substr(0, blocks * 512));
      }
      w.close_all();
      std::size_t blocks = (all.size() - 1) / 512;
      std::vector<std::size_t> writes(blocks, 512);
      // The last write has 1 to 512 bytes and is never empty: 1024 bytes end with a write of 512,
      // and 510 + 4 + 2 = 516 end with one of 4.
      writes.push_back(all.size() - blocks * 512);
      EXPECT_EQ(write_sizes(w.files), writes);
      EXPECT_EQ(w.files.contents("NAMES.H"), all);
    }
  }
}

TEST_F(NamesWriterTest, NewFileIsCreatedClosedAndOpenedAgainThenCutBeforeItsFirstByte) {
  open_names();
  write_output_of(600);
  close_all();
  // The first open finds no file, hence the create and the second open. The cut is asked for even
  // on this new, empty file, once and ahead of both writes, which carry 512 and 88 bytes.
  EXPECT_EQ(requests_on(files, "NAMES.H"),
            (std::vector<Request>{Request::kOpenWrite, Request::kCreate, Request::kOpenWrite, Request::kCut,
                                  Request::kWrite, Request::kWrite, Request::kClose}));
  EXPECT_EQ(files.contents("NAMES.H"), expected);
}

TEST_F(NamesWriterTest, LongerOldFileKeepsItsBytesUntilTheFirstBlockAndThenNoneOfThem) {
  const std::string old(3000, 'O');
  files.add_file("NAMES.H", old);
  open_names();
  write_output_of(512);
  EXPECT_EQ(files.contents("NAMES.H"), old);  // nothing written at the open or before the 513th byte
  write("x");                                 // bytes 513 to 515
  // Without the cut the file would still be 3000 bytes long, 512 new ones followed by 2488 old
  // ones.
  EXPECT_EQ(files.contents("NAMES.H"), expected.substr(0, 512));
  close_all();
  EXPECT_EQ(files.contents("NAMES.H"), expected);
  EXPECT_EQ(files.log_of(Request::kCreate).size(), 0U);
}

TEST_F(NamesWriterTest, OldFileIsCutEvenWhenNothingIsWritten) {
  files.add_file("NAMES.H", "old line\r\n");
  open_names();
  close_all();
  EXPECT_EQ(files.contents("NAMES.H"), "");
  // The cut does not depend on there being output: the close asks for it with an empty buffer, and
  // no write of zero bytes follows.
  EXPECT_EQ(requests_on(files, "NAMES.H"),
            (std::vector<Request>{Request::kOpenWrite, Request::kCut, Request::kClose}));
}

TEST_F(NamesWriterTest, DeviceIsWrittenWithoutACut) {
  files.add_file("NAMES.H", "", FileKind::kCharacterDevice);
  open_names();
  write_output_of(700);
  close_all();
  // Only the cut is left out for a character device. The blocks are the same as for a regular
  // file, 700 bytes going out as 512 and 188.
  EXPECT_EQ(files.log_of(Request::kCut).size(), 0U);
  EXPECT_EQ(write_sizes(files), (std::vector<std::size_t>{512, 188}));
}

TEST_F(NamesWriterTest, LongLineIsWrittenWholeWithOneLineEnd) {
  open_names();
  const std::string line = "#define LONG " + std::string(287, 'L');  // 300 bytes
  // With CR LF the line takes 302 bytes, so it fits the empty buffer and must come out in one
  // piece, with no break put into it.
  writer.write_line(line);
  close_all();
  EXPECT_EQ(files.contents("NAMES.H"), line + "\r\n");
}

TEST_F(NamesWriterTest, EveryByteValuePassesUnchangedAndNothingIsAddedAtClose) {
  std::string every_byte;
  // The counter is an int because a char could not reach 256 to end the loop. CR, LF and the zero
  // byte are among the values, so the text must be copied by its length.
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  const std::string line = "#define\tTAB \x1A\x80\xFF";
  open_names();
  writer.write_line(line);
  writer.write_line(every_byte);
  writer.write_line("");
  // The lines before take 17 + 258 + 2 = 277 bytes, leaving room for 235. This one needs 259, so
  // it also takes arbitrary bytes across a block boundary.
  writer.write_line("#", every_byte);
  close_all();
  EXPECT_EQ(files.contents("NAMES.H"), line + "\r\n" + every_byte + "\r\n" + "\r\n" + "#" + every_byte + "\r\n");
}

TEST_F(NamesWriterTest, SameFileAsTheOpenInputIsFileAlreadyOpen) {
  // Another name for DEFS.CON.
  files.add_link("names.h", "DEFS.CON");
  // The two names give different full paths, so only the file's identity can show that they lead
  // to the same file.
  EXPECT_EQ(raised_error([&] { open_names(); }), errors::error::kFileAlreadyOpen);
  close_all();
  // An open for writing here would end in a cut of the input, so the refusal has to come before
  // NAMES.H is opened or created.
  EXPECT_EQ(files.contents("DEFS.CON"), "define A 1\r\n");
  EXPECT_EQ(files.log_of(Request::kOpenWrite).size(), 0U);
  EXPECT_EQ(files.log_of(Request::kCreate).size(), 0U);
  EXPECT_EQ(files.open_handles(), 0);
}

TEST_F(NamesWriterTest, ExistingNameIsFoundWhateverItsLetterCase) {
  using host::memory::ListingFault;
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::string written;
    // Cases that leave this out get a folder that can be listed.
    ListingFault listing = ListingFault::kNone;
  };
  // An exact match wins over the others. Otherwise capitals sort before small letters in byte
  // order, which puts "Names.h" ahead of "names.H" and "nAMES.H". Without a listing only the exact
  // and the all lower-case name can be found, so "Names.H" goes unseen and a new NAMES.H is
  // created beside it.
  const std::vector<Case> cases = {
      {"exact name", {"NAMES.H", "names.h"}, "NAMES.H"},
      {"lower case", {"names.h"}, "names.h"},
      {"two candidates: first in byte order", {"names.H", "Names.h", "nAMES.H"}, "Names.h"},
      {"missing", {"NAMES.HH", "NAME.H"}, "NAMES.H"},
      {"folder not listable: lower case", {"names.h", "Names.H"}, "names.h", ListingFault::kRefused},
      {"folder not listable: exact name", {"NAMES.H", "names.h"}, "NAMES.H", ListingFault::kRefused},
      {"folder not listable: mixed case unseen", {"Names.H"}, "NAMES.H", ListingFault::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Writing w;
    MemoryFileSystem& case_files = w.files;
    for (const std::string& entry : c.entries) case_files.add_file(entry, "old " + entry);
    case_files.fail_listing(c.listing);
    w.writer.open("NAMES.H");
    w.writer.write_line("#define X 1");
    w.close_all();
    EXPECT_EQ(case_files.contents(c.written), "#define X 1\r\n");
    // Entries that lost the choice must keep their old bytes, which shows that they were not cut
    // on the way.
    for (const std::string& entry : c.entries) {
      if (entry != c.written) {
        EXPECT_EQ(case_files.contents(entry), "old " + entry);
      }
    }
    // The expected name is missing from the entries just when the writer had to create it.
    bool created = std::find(c.entries.begin(), c.entries.end(), c.written) == c.entries.end();
    EXPECT_EQ(case_files.log_of(Request::kCreate).size(), created ? 1U : 0U);
  }
}

TEST_F(NamesWriterTest, ShortWriteIsDiskFullWithTheFileClosed) {
  // A write that takes fewer bytes than asked counts as disk full whether a reason is reported
  // (kNoRoom) or none at all (kNone).
  for (FileCondition why : {FileCondition::kNoRoom, FileCondition::kNone}) {
    SCOPED_TRACE(host::condition_name(why));
    Writing w;
    MemoryFileSystem& case_files = w.files;
    w.writer.open("NAMES.H");
    case_files.limit_space(700, why);
    std::string all;
    std::optional<errors::ErrorCode> failed;
    // Lines are 97 bytes, or 98 from number 10 on. The 11th brings the total to 1068 and sends the
    // second block, which fails, well before the limit of 20 lines.
    for (int i = 0; i < 20 && !failed; ++i) {
      std::string text = "#define NAME_" + std::to_string(i) + " " + std::string(80, 'n');
      failed = raised_error([&] { w.writer.write_line(text); });
      all += text + "\r\n";
    }
    EXPECT_EQ(failed, errors::error::kDiskFull);
    EXPECT_EQ(write_sizes(case_files), (std::vector<std::size_t>{512, 512}));
    EXPECT_FALSE(w.writer.is_open());
    EXPECT_EQ(case_files.open_handles(), 0);
    // The part that did fit stays in the file: 512 bytes of the first block and 188 of the second.
    EXPECT_EQ(case_files.contents("NAMES.H"), all.substr(0, 700));

    // The termination path's close_all() has nothing left to write or close.
    std::size_t requests = case_files.log().size();
    EXPECT_EQ(raised_error([&] { w.close_all(); }), std::nullopt);
    EXPECT_EQ(case_files.log().size(), requests);
    EXPECT_EQ(case_files.contents("NAMES.H"), all.substr(0, 700));
  }
}

TEST_F(NamesWriterTest, LookupOutOfMemoryOpensAndCreatesNothing) {
  files.add_file("Names.H", "old");
  files.fail_listing(host::memory::ListingFault::kOutOfMemory, 1);
  // Running out of memory passes through as std::bad_alloc and not as a run-time error. Unlike a
  // refused listing, it must not lead on to trying the exact name, which would create NAMES.H
  // beside "Names.H".
  EXPECT_THROW(open_names(), std::bad_alloc);
  close_all();  // DEFS.CON alone
  EXPECT_EQ(files.open_handles(), 0);
  EXPECT_EQ(files.log_of(Request::kOpenWrite).size(), 0U);
  EXPECT_EQ(files.log_of(Request::kCreate).size(), 0U);
  EXPECT_FALSE(files.exists("NAMES.H"));
  EXPECT_EQ(files.contents("Names.H"), "old");
}

TEST_F(NamesWriterTest, FailedWriteLeavesNoPartOfItsBlock) {
  struct Case {
    std::size_t output;  // bytes handed to write_line()
    std::size_t room;    // bytes the file takes before the write fails
    FileCondition condition;
    errors::ErrorCode error;
    std::size_t kept;  // whole blocks' bytes the file keeps
  };
  // With room for 700 bytes the second block stops after 188 of them, and those are taken away
  // again, leaving 512. This is the difference from a short write, which keeps its part.
  const std::vector<Case> cases = {
      {1600, 700, FileCondition::kHardwareFault, errors::error::kDeviceIoError, 512},
      {1600, 1100, FileCondition::kWriteFault, errors::error::kDeviceFault, 1024},
      {1600, 513, FileCondition::kDriveNotReady, errors::error::kDiskNotReady, 512},
      {1600, 1000, FileCondition::kWriteProtected, errors::error::kPermissionDenied, 512},
      {1600, 600, FileCondition::kAccessRefused, errors::error::kPathFileAccessError, 512},
      {300, 100, FileCondition::kHardwareFault, errors::error::kDeviceIoError, 0},       // at close_all()
      {1300, 1100, FileCondition::kUnknownMedia, errors::error::kDiskMediaError, 1024},  // at close_all()
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.output) + " bytes, room " + std::to_string(c.room) + ", " +
                 host::condition_name(c.condition));
    Writing w;
    MemoryFileSystem& case_files = w.files;
    // The old file is longer than any output here, so the case that keeps 0 bytes also shows that
    // the cut came before the failed write.
    case_files.add_file("NAMES.H", std::string(5000, 'O'));
    w.writer.open("NAMES.H");
    case_files.limit_space(c.room, c.condition);
    std::string all;
    std::optional<errors::ErrorCode> failed;
    for (std::size_t left = c.output; left > 0 && !failed;) {
      std::size_t line = std::min<std::size_t>(left, 100);
      std::string text(line - 2, static_cast<char>('a' + left % 26));
      failed = raised_error([&] { w.writer.write_line(text); });
      all += text + "\r\n";
      left -= line;
    }
    // Outputs of 300 and 1300 bytes get through write_line() without an error: the first never
    // fills the buffer, and the second has 276 bytes left after two good blocks, with room for
    // only 76.
    if (!failed) failed = raised_error([&] { w.close_all(); });
    EXPECT_EQ(failed, c.error);
    EXPECT_EQ(case_files.contents("NAMES.H"), all.substr(0, c.kept));

    // The termination path's close_all() writes nothing more and closes it.
    std::size_t writes = case_files.log_of(Request::kWrite).size();
    EXPECT_EQ(raised_error([&] { w.close_all(); }), std::nullopt);
    EXPECT_EQ(case_files.log_of(Request::kWrite).size(), writes);
    EXPECT_EQ(case_files.open_handles(), 0);
    EXPECT_EQ(case_files.contents("NAMES.H"), all.substr(0, c.kept));
  }
}

TEST_F(NamesWriterTest, ShortWriteAtTheFinalWriteOutEndsTheSecondPass) {
  open_names();
  write_output_of(300);
  files.limit_space(100);
  // Just one write is made, at the close: 300 bytes asked for and 100 taken.
  EXPECT_EQ(raised_error([&] { close_all(); }), errors::error::kDiskFull);
  EXPECT_EQ(files.contents("NAMES.H"), expected.substr(0, 100));
  EXPECT_EQ(files.open_handles(), 0);  // DEFS.CON, opened first, was closed first
  std::size_t requests = files.log().size();
  // Neither file is open by now, so this pass must not make a single request.
  EXPECT_EQ(raised_error([&] { close_all(); }), std::nullopt);
  EXPECT_EQ(files.log().size(), requests);
}

TEST_F(NamesWriterTest, RefusedWriteOrCloseRaisesOnceAndTheSecondPassEnds) {
  struct Case {
    Request request;
    FileCondition condition;
    errors::ErrorCode error;
    std::string left_in_file;
  };
  const std::string line = "#define KEPT 1";
  // A refused write leaves the file empty, because the cut has already removed "old". A refused
  // close comes after the write, so the line is in the file although an error is raised.
  const std::vector<Case> cases = {
      {Request::kWrite, FileCondition::kAccessRefused, errors::error::kPathFileAccessError, ""},
      {Request::kWrite, FileCondition::kSharingConflict, errors::error::kPermissionDenied, ""},
      {Request::kClose, FileCondition::kAccessRefused, errors::error::kPathFileAccessError, line + "\r\n"},
      {Request::kClose, FileCondition::kSharingConflict, errors::error::kPermissionDenied, line + "\r\n"},
      {Request::kClose, FileCondition::kDriveNotReady, errors::error::kDiskNotReady, line + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(host::memory::request_name(c.request)) + ": " + host::condition_name(c.condition));
    Writing w;
    MemoryFileSystem& case_files = w.files;
    case_files.add_file("NAMES.H", "old");
    w.writer.open("NAMES.H");
    // These 16 bytes stay in the buffer, so both the write and the close are first asked for in
    // close_all().
    w.writer.write_line(line);
    case_files.fail_next(c.request, "NAMES.H", c.condition);
    EXPECT_EQ(raised_error([&] { w.close_all(); }), c.error);

    // Counted after the first pass, so that only a write made by the second one would change it.
    std::size_t writes = case_files.log_of(Request::kWrite).size();
    EXPECT_EQ(raised_error([&] { w.close_all(); }), std::nullopt);
    EXPECT_EQ(case_files.log_of(Request::kWrite).size(), writes);
    EXPECT_FALSE(w.writer.is_open());
    EXPECT_EQ(case_files.open_handles(), 0);
    EXPECT_EQ(case_files.contents("NAMES.H"), c.left_in_file);
  }
}

}  // namespace
}  // namespace korvidal::textfile
