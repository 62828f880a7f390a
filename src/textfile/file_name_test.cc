/*
 * Checks how a file name becomes a full path and how an entry of a folder is matched to it, both
 * against a file system held in memory. outcome() turns either result of resolve_full_path(), a
 * path or a raised error, into one string, so one kind of table row can state accepted and refused
 * names alike. The later tests call find_directory_entry() directly: on a folder that can be
 * listed, on one whose listing is refused or breaks off, and on one whose listing runs out of
 * memory.
 */
#include "textfile/file_name.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "errors/run_time_error.h"
#include "errors/testing/raised_error.h"
#include "host/memory/memory_file_system.h"

namespace korvidal::textfile {
namespace {

using namespace std::string_literals;
using errors::testing::raised_error;
using host::memory::MemoryFileSystem;

struct Resolution {
  std::string name;
  std::optional<std::string> directory;
  std::string full_path;  // empty when the name is refused
  // 0 stands for no error, so a row that expects a path leaves this out and expected_outcome()
  // reads full_path instead.
  errors::ErrorCode error = 0;
};

// Runs one resolution and describes its outcome as the full path or the
// number of the error raised.
std::string outcome(const std::string& name, const std::optional<std::string>& directory) {
  MemoryFileSystem files;
  files.set_current_directory(directory);
  std::string full;
  // A raised error leaves the assignment undone, so full holds a path only when failed is empty.
  std::optional<errors::ErrorCode> failed = raised_error([&] { full = resolve_full_path(name, files); });
  if (failed) return "error " + std::to_string(*failed);
  return full;
}

std::string expected_outcome(const Resolution& r) {
  return r.error != 0 ? "error " + std::to_string(r.error) : r.full_path;
}

// The rows with dots show each ".." taking away the nearest folder before it: in a\b\..\..\c the
// two of them remove b and then a, which leaves c directly under /GAME. A name that starts with a
// slash of either kind ignores the current directory, and a drive letter is kept in front of the
// path.
TEST(FileNameTest, NamesResolveAgainstTheCurrentDirectoryInUpperCase) {
  const std::vector<Resolution> cases = {
      {"NAMES.H", "/game", "/GAME/NAMES.H"},
      {"names.h", "/game", "/GAME/NAMES.H"},
      {"Defs.Con", "/game", "/GAME/DEFS.CON"},
      {"n\xE4mes.h", "/game", "/GAME/N\xE4MES.H"},  // only a to z change
      {"my names.h", "/game", "/GAME/MY NAMES.H"},
      {".\\NAMES.H", "/game", "/GAME/NAMES.H"},
      {"./names.h", "/game", "/GAME/NAMES.H"},
      {"..\\NAMES.H", "/game", "/NAMES.H"},
      {"sub\\..\\names.h", "/game", "/GAME/NAMES.H"},
      {"sub/./x.h", "/game", "/GAME/SUB/X.H"},
      {"a\\b\\..\\..\\c", "/game", "/GAME/C"},
      {"..\\..\\NAMES.H", "/game/duke", "/NAMES.H"},
      {"NAMES.H", "/", "/NAMES.H"},
      {"\\top\\a.b", "/game", "/TOP/A.B"},
      {"/top/a.b", "/game", "/TOP/A.B"},
      {"\\x.h", std::nullopt, "/X.H"},  // from the root: no current directory needed
      {"c:names.h", "/game", "C:/GAME/NAMES.H"},
      {"C:\\x", "/game", "C:/X"},
      {"\\" + std::string(128, 'x'), "/game", "/" + std::string(128, 'X')},
  };
  for (const Resolution& r : cases) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(outcome(r.name, r.directory), expected_outcome(r));
  }
}

// Climbing above the root is refused rather than stopped there: from /game the second ".." of
// ..\..\NAMES.H has no folder left to remove, while the same name from /game/duke is accepted
// above. The last row is one byte longer than the longest name accepted there, 129 letters after
// the backslash against 128.
TEST(FileNameTest, NamesTheRulesRefuseAreBadFileNames) {
  std::vector<Resolution> cases = {
      {"..\\..\\NAMES.H", "/game", "", errors::error::kBadFileName},
      {"..\\..\\..\\NAMES.H", "/game/duke", "", errors::error::kBadFileName},
      {"\\..\\NAMES.H", "/game", "", errors::error::kBadFileName},
      {"..", "/", "", errors::error::kBadFileName},
      {".NAMES", "/game", "", errors::error::kBadFileName},
      {"sub\\.hidden\\x.h", "/game", "", errors::error::kBadFileName},
      {"...", "/game", "", errors::error::kBadFileName},
      {"NAMES.H.BAK", "/game", "", errors::error::kBadFileName},
      {"a.b.c\\x", "/game", "", errors::error::kBadFileName},
      {"N*.H", "/game", "", errors::error::kBadFileName},
      {"NAMES.?", "/game", "", errors::error::kBadFileName},
      {"*", "/game", "", errors::error::kBadFileName},
      {"AB:C", "/game", "", errors::error::kBadFileName},
      {"\\" + std::string(129, 'x'), "/game", "", errors::error::kBadFileName},
  };
  // The s suffix matters: a loop over the bare literal would also visit its terminating NUL.
  for (char forbidden : "\"+,:;<=>[]|"s) {
    cases.push_back({"NA"s + forbidden + "ES.H", "/game", "", errors::error::kBadFileName});
  }
  // Adding a char to a std::string keeps a NUL as an ordinary byte, so the first name is seven
  // bytes long with the NUL in its middle.
  for (char control : {'\x00', '\x01', '\x09', '\x0D', '\x1A', '\x1F'}) {
    cases.push_back({"NA"s + control + "ES.H", "/game", "", errors::error::kBadFileName});
  }
  for (const Resolution& r : cases) {
    // Printed in escaped form, since some of these names hold control bytes.
    SCOPED_TRACE(testing::PrintToString(r.name));
    EXPECT_EQ(outcome(r.name, r.directory), expected_outcome(r));
  }
}

// A drive letter alone does not make a name independent of the current directory: c:NAMES.H still
// needs one, unlike \x.h above.
TEST(FileNameTest, UnknownCurrentDirectoryIsDeviceUnavailable) {
  for (const std::string& name : {"NAMES.H"s, "c:NAMES.H"s, "sub\\x"s}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(outcome(name, std::nullopt), "error 68");
  }
}

// The entries pile up in one file system, so each expectation depends on the files added before
// it. Names.H displaces names.h because an upper-case N (0x4E) sorts before a lower-case n (0x6E).
TEST(FileNameTest, DirectoryEntryIsFoundWithoutRegardToLetterCase) {
  MemoryFileSystem files;
  EXPECT_EQ(find_directory_entry("NAMES.H", files), "NAMES.H");  // nothing there yet
  files.add_file("names.h", "");
  EXPECT_EQ(find_directory_entry("NAMES.H", files), "names.h");
  files.add_file("Names.H", "");
  EXPECT_EQ(find_directory_entry("NAMES.H", files), "Names.H");  // first in byte order
  files.add_file("NAMES.H", "");
  EXPECT_EQ(find_directory_entry("NAMES.H", files), "NAMES.H");  // the exact name wins
  EXPECT_EQ(find_directory_entry("NAMES.HH", files), "NAMES.HH");
}

TEST(FileNameTest, FolderThatCannotBeListedIsAskedForTheLowerCaseName) {
  using host::memory::ListingFault;
  // A listing that breaks off still counts for what it showed. In the fourth row names.h and
  // nAMES.h are passed before the failure; Names.H would sort first but is not reached, so nAMES.h
  // is the answer.
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    ListingFault fault;
    std::size_t fails_after;  // names passed before the listing fails
    std::string found;
  };
  // The memory host lists names last in byte order first.
  // clang-format off
  const std::vector<Case> cases = {
      {"exact name", {"NAMES.H", "names.h"}, ListingFault::kRefused, 0, "NAMES.H"},
      {"lower case", {"names.h"}, ListingFault::kRefused, 0, "names.h"},
      {"mixed case cannot be found", {"Names.H"}, ListingFault::kRefused, 0, "NAMES.H"},
      {"listing broke off: the first of the names seen", {"Names.H", "nAMES.h", "names.h"},
       ListingFault::kRefused, 2, "nAMES.h"},
      {"listing broke off after a mixed-case match", {"Names.H", "zz"}, ListingFault::kRefused, 2, "Names.H"},
      {"listed whole", {"Names.H", "names.h"}, ListingFault::kNone, 0, "Names.H"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    for (const std::string& entry : c.entries) files.add_file(entry, "");
    files.fail_listing(c.fault, c.fails_after);
    EXPECT_EQ(find_directory_entry("NAMES.H", files), c.found);
  }
}

TEST(FileNameTest, LookupThatRunsOutOfMemoryLetsTheFailureThrough) {
  // The failure comes before the first name, after one, and after all three. In the last case
  // names.h has already been passed, and even so the match must not hide the exception.
  for (std::size_t after : {0U, 1U, 3U}) {
    SCOPED_TRACE(after);
    MemoryFileSystem files;
    for (const char* entry : {"a", "names.h", "z"}) files.add_file(entry, "");
    files.fail_listing(host::memory::ListingFault::kOutOfMemory, after);
    EXPECT_THROW(find_directory_entry("NAMES.H", files), std::bad_alloc);
  }
}

}  // namespace
}  // namespace korvidal::textfile
