/*
 * Exercises the Windows file system against real files, with relative names that resolve in a
 * temporary current directory. The fixture prepares and inspects files through direct system
 * calls, so the class under test is checked by something other than itself, and it plays the other
 * program by holding handles with chosen sharing. Tests close what they open through files_ before
 * they end, because the folder is emptied while files_ still exists.
 */
#include "host/windows/windows_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace korvidal::host::windows {
namespace {

// Each test runs in a fresh folder of its own, made the current directory.
class WindowsFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    char folder[MAX_PATH];
    ASSERT_NE(GetTempFileNameA(temp, "kvd", 0, folder), 0u);
    // GetTempFileNameA with a zero number reserves the name by creating a file; that file has to
    // go before a folder can take the name.
    DeleteFileA(folder);
    ASSERT_TRUE(CreateDirectoryA(folder, nullptr));
    folder_ = folder;
    // The temp buffer is reused here; the old directory must be read before the switch below, or
    // TearDown would have nowhere to return to.
    GetCurrentDirectoryA(MAX_PATH, temp);
    previous_ = temp;
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
  }

  void TearDown() override {
    // Handles go first, since a file held without delete sharing cannot be deleted. The current
    // directory is left next, because a process keeps its current directory open and the folder
    // could not be removed.
    for (HANDLE held : held_) CloseHandle(held);
    SetCurrentDirectoryA(previous_.c_str());
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder_ + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::string path = folder_ + "\\" + found.cFileName;
        // The clearing goes one level deep: a subfolder is removed only if it is empty.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveDirectoryA(path.c_str());
        } else {
          // A read-only file refuses deletion until the attribute is cleared.
          SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(path.c_str());
        }
      } while (FindNextFileA(search, &found));
      // The search holds the folder open, so it ends before the folder is removed.
      FindClose(search);
    }
    RemoveDirectoryA(folder_.c_str());
  }

  // Replaces earlier contents. It shares nothing, so it fails while any other handle has the file
  // open for reading or writing; a failed assertion leaves only this helper, and the test goes on.
  void write_file(const char* name, const std::string& bytes) {
    HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }

  // Gives at most the first 4096 bytes. Any failed open gives "<missing>", a sharing conflict as
  // well as an absent file.
  std::string contents(const char* name) {
    HANDLE file =
        CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes(4096, '\0');
    DWORD count = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr);
    CloseHandle(file);
    // Drops the unused zero bytes, which would otherwise spoil comparison with the expected text.
    bytes.resize(count);
    return bytes;
  }

  // Another program holding the file open with the given access and sharing.
  HANDLE hold(const char* name, DWORD access, DWORD share) {
    HANDLE held = CreateFileA(name, access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    // A refused open is returned but not stored, so tests can expect the refusal and TearDown
    // closes real handles only.
    if (held != INVALID_HANDLE_VALUE) held_.push_back(held);
    return held;
  }

  // Destroyed after TearDown has run, so its destructor comes too late to free a file for
  // deletion.
  WindowsFileSystem files_;
  std::string folder_;
  std::string previous_;
  std::vector<HANDLE> held_;
};

TEST_F(WindowsFileSystemTest, CurrentDirectoryIsTheDriveAndFolder) {
  std::optional<std::string> directory = files_.current_directory();
  ASSERT_TRUE(directory.has_value());
  EXPECT_EQ(*directory, folder_);
  ASSERT_GE(directory->size(), 3u);
  EXPECT_EQ(directory->substr(1, 2), ":\\");
}

TEST_F(WindowsFileSystemTest, ReadingOpenLocksNothingAndReadsBlocks) {
  write_file("DEFS.CON", std::string(700, 'd'));
  FileOpen opened = files_.open_for_reading("DEFS.CON");
  ASSERT_TRUE(opened.ok()) << condition_name(opened.failure);
  EXPECT_EQ(opened.kind, FileKind::kRegular);
  // Others may still write and read the file while it is read here.
  EXPECT_NE(hold("DEFS.CON", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
  // 700 bytes in blocks of 512 give 512, then 188, then 0. The end of the file is a zero count
  // with kNone, so a caller must not wait for a failure to stop.
  std::uint8_t block[512];
  EXPECT_EQ(files_.read_block(opened.handle, block).count, 512u);
  EXPECT_EQ(files_.read_block(opened.handle, block).count, 188u);
  BlockRead end = files_.read_block(opened.handle, block);
  EXPECT_EQ(end.count, 0u);
  EXPECT_EQ(end.failure, FileCondition::kNone);
  EXPECT_EQ(files_.close(opened.handle), FileCondition::kNone);
}

TEST_F(WindowsFileSystemTest, FileHeldWritableByAnotherProgramCanStillBeRead) {
  write_file("DEFS.CON", "define A\r\n");
  // Both sides must agree: the holder shares reading, and the reading open shares writing, which
  // it needs because the holder has write access.
  ASSERT_NE(hold("DEFS.CON", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
  FileOpen opened = files_.open_for_reading("DEFS.CON");
  EXPECT_TRUE(opened.ok()) << condition_name(opened.failure);
  files_.close(opened.handle);
}

TEST_F(WindowsFileSystemTest, FileHeldExclusivelyIsASharingConflict) {
  write_file("DEFS.CON", "define A\r\n");
  write_file("NAMES.H", "old");
  // The holders only read; it is what they decline to share that counts. DEFS.CON is shared with
  // nobody, so even reading fails, while NAMES.H is shared for reading, so only the writing open
  // fails.
  ASSERT_NE(hold("DEFS.CON", GENERIC_READ, 0), INVALID_HANDLE_VALUE);
  ASSERT_NE(hold("NAMES.H", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
  EXPECT_EQ(files_.open_for_reading("DEFS.CON").failure, FileCondition::kSharingConflict);
  EXPECT_EQ(files_.open_for_writing("NAMES.H").failure, FileCondition::kSharingConflict);
}

TEST_F(WindowsFileSystemTest, FailedOpensTellWhy) {
  ASSERT_TRUE(CreateDirectoryA("FOLDER", nullptr));
  EXPECT_EQ(files_.open_for_reading("DEFS.CON").failure, FileCondition::kFileMissing);
  EXPECT_EQ(files_.open_for_reading("NOWHERE\\DEFS.CON").failure, FileCondition::kPathMissing);
  // The folder exists, so the answer is a refusal and not a missing file, whichever access is
  // asked for.
  EXPECT_EQ(files_.open_for_reading("FOLDER").failure, FileCondition::kAccessRefused);
  EXPECT_EQ(files_.open_for_writing("FOLDER").failure, FileCondition::kAccessRefused);
  EXPECT_EQ(files_.open_for_writing("NAMES.H").failure, FileCondition::kFileMissing);
  EXPECT_EQ(contents("NAMES.H"), "<missing>") << "opening for writing created the file";
  // Creation makes the file only, not the folders leading to it.
  EXPECT_EQ(files_.create_empty("NOWHERE\\NAMES.H"), FileCondition::kPathMissing);
}

TEST_F(WindowsFileSystemTest, WritingOpenKeepsTheContentsUntilTheCut) {
  write_file("NAMES.H", "old contents that are longer");
  FileOpen opened = files_.open_for_writing("NAMES.H");
  ASSERT_TRUE(opened.ok()) << condition_name(opened.failure);
  // Reading works here while the writing handle is open, because that handle shares reading.
  EXPECT_EQ(contents("NAMES.H"), "old contents that are longer");
  // Without the cut, the 5 new bytes would overwrite the start of the 28 old ones and leave 23 of
  // them behind.
  EXPECT_EQ(files_.cut_to_length(opened.handle, 0), FileCondition::kNone);
  const std::string fresh = "new\r\n";
  BlockWrite written = files_.write_block(
      opened.handle, std::span(reinterpret_cast<const std::uint8_t*>(fresh.data()), fresh.size()));
  EXPECT_EQ(written.accepted, fresh.size());
  EXPECT_EQ(files_.close(opened.handle), FileCondition::kNone);
  EXPECT_EQ(contents("NAMES.H"), "new\r\n");
}

TEST_F(WindowsFileSystemTest, CreatingMakesAnEmptyFileAndLeavesAnExistingOneAlone) {
  EXPECT_EQ(files_.create_empty("NAMES.H"), FileCondition::kNone);
  EXPECT_EQ(contents("NAMES.H"), "");
  // This also shows that create_empty kept no handle, since write_file asks for the file unshared.
  write_file("NAMES.H", "kept");
  // An existing file counts as success, so kNone does not tell whether the file is new or empty.
  EXPECT_EQ(files_.create_empty("NAMES.H"), FileCondition::kNone);
  EXPECT_EQ(contents("NAMES.H"), "kept");
}

TEST_F(WindowsFileSystemTest, AFileIsTheSameWhateverTheLetterCase) {
  write_file("names.h", "x");
  write_file("DEFS.CON", "y");
  std::optional<FileIdentity> lower = files_.identify("names.h");
  std::optional<FileIdentity> upper = files_.identify("NAMES.H");
  ASSERT_TRUE(lower && upper);
  EXPECT_TRUE(same_file(*lower, *upper));
  EXPECT_FALSE(same_file(*lower, *files_.identify("DEFS.CON")));
  EXPECT_FALSE(files_.identify("MISSING.TXT").has_value());
  FileOpen opened = files_.open_for_writing("Names.H");
  ASSERT_TRUE(opened.ok());
  // The identity taken by an open must match the one from identify, as both are compared with each
  // other.
  EXPECT_TRUE(same_file(opened.identity, *upper));
  files_.close(opened.handle);
  struct Names final : DirectoryEntryVisitor {
    std::vector<std::string> seen;
    // The name is copied because the view points into a search record that the next entry
    // overwrites.
    void entry(std::string_view name) override { seen.emplace_back(name); }
  } names;
  EXPECT_TRUE(files_.list_current_directory(names));
  // The listing gives the name as stored on disk, so this search is exact about letter case
  // although opening is not.
  EXPECT_NE(std::find(names.seen.begin(), names.seen.end(), "names.h"), names.seen.end());
}

TEST_F(WindowsFileSystemTest, NamesFileHasOneWriterAtATime) {
  write_file("NAMES.H", "old contents");
  FileOpen first = files_.open_for_writing("NAMES.H");
  ASSERT_TRUE(first.ok()) << condition_name(first.failure);
  EXPECT_EQ(files_.open_for_writing("NAMES.H").failure, FileCondition::kSharingConflict);
  // Generous sharing by the second program does not help: the first handle shares reading only.
  EXPECT_EQ(hold("NAMES.H", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
  EXPECT_EQ(contents("NAMES.H"), "old contents") << "the file may still be read";
  // The part of a failed write is cut off again: the file ends where asked.
  const std::string block = "0123456789";
  files_.write_block(first.handle, std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()));
  // The cut also moves the write position. Ten bytes become "0123", the next write starts at 4 and
  // adds "01", which gives "012301"; with the position left at 10 there would be a gap.
  EXPECT_EQ(files_.cut_to_length(first.handle, 4), FileCondition::kNone);
  files_.write_block(first.handle, std::span(reinterpret_cast<const std::uint8_t*>(block.data()), 2));
  EXPECT_EQ(files_.close(first.handle), FileCondition::kNone);
  EXPECT_EQ(contents("NAMES.H"), "012301");
  FileOpen again = files_.open_for_writing("NAMES.H");
  EXPECT_TRUE(again.ok()) << "the close gave the file back: " << condition_name(again.failure);
  files_.close(again.handle);
}

TEST_F(WindowsFileSystemTest, HardLinksAreOneFileUnderTwoFinalPaths) {
  write_file("DEFS.CON", "y");
  // The new name comes first, the existing one second. The temporary folder must be on a volume
  // that supports hard links.
  ASSERT_TRUE(CreateHardLinkA("NAMES.H", "DEFS.CON", nullptr));
  FileOpen read = files_.open_for_reading("DEFS.CON");
  ASSERT_TRUE(read.ok());
  std::optional<FileIdentity> link = files_.identify("NAMES.H");
  ASSERT_TRUE(link.has_value());
  EXPECT_NE(link->final_path, read.identity.final_path) << "each name has its own final path";
  EXPECT_EQ(link->links, 2u);
  // Different paths must not make them different files: the volume and file id agree, so writing
  // one name would change the other.
  EXPECT_TRUE(same_file(read.identity, *link));
  files_.close(read.handle);
}

TEST_F(WindowsFileSystemTest, HandlesAreGivenBackOnClose) {
  write_file("DEFS.CON", "y");
  FileOpen first = files_.open_for_reading("DEFS.CON");
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(files_.close(first.handle), FileCondition::kNone);
  // The first close emptied the slot, so the number now leads to no system handle and gives
  // kUnknown without a second CloseHandle.
  EXPECT_NE(files_.close(first.handle), FileCondition::kNone) << "a handle closed twice";
  FileOpen second = files_.open_for_reading("DEFS.CON");
  // The lowest empty slot is used again, so a number kept after its close may later mean another
  // file.
  EXPECT_EQ(second.handle, first.handle);
  files_.close(second.handle);
}

}  // namespace
}  // namespace korvidal::host::windows
