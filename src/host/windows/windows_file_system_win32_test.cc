/*
 * Checks the Windows file system against real files: the fixture makes a temporary folder current,
 * and afterwards closes the held handles, goes back and deletes what was made. The helpers that
 * write, read and hold files call the system directly, so what files_ reports is compared with an
 * independent view of the disk. The system applies sharing to each open and not to each program,
 * which lets handles of this one process stand for other programs. Within a test the order
 * matters: write_file() needs the file to itself, so it comes before the opens.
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
    // Called with the number 0, GetTempFileNameA also creates an empty file to reserve the name.
    // It has to go before a folder can take that name.
    DeleteFileA(folder);
    ASSERT_TRUE(CreateDirectoryA(folder, nullptr));
    folder_ = folder;
    // The old current directory is read before it is changed, since TearDown() has to return to
    // it.
    GetCurrentDirectoryA(MAX_PATH, temp);
    previous_ = temp;
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
  }

  void TearDown() override {
    // The order counts: a file held without delete sharing cannot be deleted, and a folder that is
    // the current directory of a process cannot be removed. So the handles are closed and the
    // directory is changed before the deleting starts.
    for (HANDLE held : held_) CloseHandle(held);
    SetCurrentDirectoryA(previous_.c_str());
    // RemoveDirectoryW takes only an empty folder, so the innermost goes first. Wide calls are
    // used because these folders may lie deep or have names outside the code page.
    for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
      WIN32_FIND_DATAW found{};
      HANDLE search = FindFirstFileW((*folder + L"\\*").c_str(), &found);
      if (search != INVALID_HANDLE_VALUE) {
        do {
          // The attribute test also passes over "." and "..", which the search reports as folders.
          if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW((*folder + L"\\" + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
      }
      RemoveDirectoryW(folder->c_str());
    }
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder_ + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::string path = folder_ + "\\" + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveDirectoryA(path.c_str());
        } else {
          // DeleteFileA refuses a read-only file, so the attributes are reset first.
          SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(path.c_str());
        }
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    RemoveDirectoryA(folder_.c_str());
  }

  // The file `name` (plain ASCII) of the current folder, written whole and
  // read back.
  void write_file(std::string_view name, const std::string& bytes) {
    ASSERT_TRUE(write_wide(ascii_wide(name), bytes)) << "error " << GetLastError();
  }
  std::string contents(std::string_view name) { return read_wide(ascii_wide(name)); }

  // Whether the file system lists `wanted` in the current folder.
  bool lists(const std::string& wanted) {
    // Each name is copied, because the view given to entry() is of a temporary string that is gone
    // once the call returns.
    struct Names final : DirectoryEntryVisitor {
      std::vector<std::string> seen;
      void entry(std::string_view name) override { seen.emplace_back(name); }
    } names;
    EXPECT_TRUE(files_.list_current_directory(names));
    return std::find(names.seen.begin(), names.seen.end(), wanted) != names.seen.end();
  }

  // Another program holding the file open with the given access and sharing.
  HANDLE hold(const char* name, DWORD access, DWORD share) {
    // A refused open comes back as INVALID_HANDLE_VALUE and is not kept, so a test can also use
    // this to show that sharing was denied. A handle that was granted stays open until TearDown().
    HANDLE held = CreateFileA(name, access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held != INVALID_HANDLE_VALUE) held_.push_back(held);
    return held;
  }

  // Makes the folders `names`, each inside the one before, from the current
  // folder on, and makes the last one current; removed again at the end of
  // the test, innermost first. Returns the new current folder's path.
  std::wstring enter_folders(const std::vector<std::wstring>& names) {
    // The path starts at the test's own folder, whichever folder is current. A second call
    // therefore makes a folder beside the first one's and not inside it.
    std::wstring path = wide_folder();
    for (const std::wstring& name : names) {
      path += L"\\" + name;
      if (!CreateDirectoryW(path.c_str(), nullptr)) {
        ADD_FAILURE() << "cannot make a folder, error " << GetLastError();
        return {};
      }
      // Noted as soon as it exists, so that a failure further down still leaves the outer folders
      // to be removed.
      made_.push_back(path);
    }
    EXPECT_TRUE(SetCurrentDirectoryW(path.c_str())) << "error " << GetLastError();
    return path;
  }

  // The test's folder (a temporary one, plain ASCII) as UTF-16.
  std::wstring wide_folder() const { return ascii_wide(folder_); }

  // Widens one char to one UTF-16 unit, which is right only for values below 128.
  static std::wstring ascii_wide(std::string_view ascii) {
    std::wstring wide;
    for (char c : ascii) wide.push_back(static_cast<wchar_t>(c));
    return wide;
  }

  // Writes `bytes` to the file `name` of the current folder, through the
  // system's wide calls, and reads it back.
  static bool write_wide(const std::wstring& name, const std::string& bytes) {
    // CREATE_ALWAYS replaces the contents of an existing file. With sharing 0 the open fails while
    // another handle is reading or writing the file.
    HANDLE file =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A failed write leaves the count at 0, so for any text that is not empty it is reported as
    // false.
    return written == bytes.size();
  }

  // Reads at most 4096 bytes. Write sharing is needed so that a file can be looked at while files_
  // still has it open for writing. Any failed open gives "<missing>", which keeps an absent file
  // apart from an empty one, read as "".
  static std::string read_wide(const std::wstring& name) {
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes(4096, '\0');
    DWORD count = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr);
    CloseHandle(file);
    bytes.resize(count);
    return bytes;
  }

  // Destroyed only after TearDown() has run, so its destructor closes leftover handles too late
  // for the deletion of their files. A test therefore closes what it opened.
  WindowsFileSystem files_;
  std::string folder_;
  std::vector<std::wstring> made_;  // folders made by enter_folders(), outermost first
  std::string previous_;
  // Handles granted by hold(), closed in TearDown().
  std::vector<HANDLE> held_;
};

TEST_F(WindowsFileSystemTest, CurrentDirectoryIsTheDriveAndFolder) {
  std::optional<std::string> directory = files_.current_directory();
  ASSERT_TRUE(directory.has_value());
  EXPECT_EQ(*directory, folder_);
  ASSERT_GE(directory->size(), 3u);
  // Character 0 is the drive letter, so the colon and the backslash are characters 1 and 2. The
  // size check above keeps substr() within the string.
  EXPECT_EQ(directory->substr(1, 2), ":\\");
}

TEST_F(WindowsFileSystemTest, ReadingOpenLocksNothingAndReadsBlocks) {
  write_file("DEFS.CON", std::string(700, 'd'));
  FileOpen opened = files_.open_for_reading("DEFS.CON");
  ASSERT_TRUE(opened.ok()) << condition_name(opened.failure);
  EXPECT_EQ(opened.kind, FileKind::kRegular);
  // Others may still write and read the file while it is read here.
  EXPECT_NE(hold("DEFS.CON", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
  // The 700 bytes come as a full block of 512, then the remaining 188. The third read gives 0 with
  // no failure, which is how read_block() tells the end of the file.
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
  // Sharing has to agree in both directions. The holder lets others read, and open_for_reading()
  // must in turn allow writers, because the holder already has write access; with read sharing
  // alone it would meet a sharing violation.
  ASSERT_NE(hold("DEFS.CON", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
  FileOpen opened = files_.open_for_reading("DEFS.CON");
  EXPECT_TRUE(opened.ok()) << condition_name(opened.failure);
  files_.close(opened.handle);
}

TEST_F(WindowsFileSystemTest, FileHeldExclusivelyIsASharingConflict) {
  write_file("DEFS.CON", "define A\r\n");
  write_file("NAMES.H", "old");
  // Sharing 0 shuts out even a reader. The second hold lets readers in but no writer, which is
  // enough to refuse open_for_writing().
  ASSERT_NE(hold("DEFS.CON", GENERIC_READ, 0), INVALID_HANDLE_VALUE);
  ASSERT_NE(hold("NAMES.H", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
  EXPECT_EQ(files_.open_for_reading("DEFS.CON").failure, FileCondition::kSharingConflict);
  EXPECT_EQ(files_.open_for_writing("NAMES.H").failure, FileCondition::kSharingConflict);
}

TEST_F(WindowsFileSystemTest, FailedOpensTellWhy) {
  ASSERT_TRUE(CreateDirectoryA("FOLDER", nullptr));
  // A missing name in an existing folder and a missing folder on the way are different system
  // errors, and they must stay different conditions. A folder opened as a file is refused by the
  // system as access denied.
  EXPECT_EQ(files_.open_for_reading("DEFS.CON").failure, FileCondition::kFileMissing);
  EXPECT_EQ(files_.open_for_reading("NOWHERE\\DEFS.CON").failure, FileCondition::kPathMissing);
  EXPECT_EQ(files_.open_for_reading("FOLDER").failure, FileCondition::kAccessRefused);
  EXPECT_EQ(files_.open_for_writing("FOLDER").failure, FileCondition::kAccessRefused);
  // OPEN_EXISTING makes no file, so NAMES.H must still be absent after the failed open. Making it
  // is left to create_empty().
  EXPECT_EQ(files_.open_for_writing("NAMES.H").failure, FileCondition::kFileMissing);
  EXPECT_EQ(contents("NAMES.H"), "<missing>") << "opening for writing created the file";
  EXPECT_EQ(files_.create_empty("NOWHERE\\NAMES.H"), FileCondition::kPathMissing);
}

TEST_F(WindowsFileSystemTest, WritingOpenKeepsTheContentsUntilTheCut) {
  write_file("NAMES.H", "old contents that are longer");
  FileOpen opened = files_.open_for_writing("NAMES.H");
  ASSERT_TRUE(opened.ok()) << condition_name(opened.failure);
  // Can be read while the writing handle is open, because that handle shares with readers. The
  // open itself must not have shortened the file.
  EXPECT_EQ(contents("NAMES.H"), "old contents that are longer");
  // Without the cut, the 5 new bytes would overwrite only the start of the 28 old ones and leave
  // 23 behind. The cut also puts the file position at 0, where the write then begins.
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
  write_file("NAMES.H", "kept");
  // CREATE_NEW fails on the existing file, and create_empty() reports that as kNone. Its success
  // thus means that the file is there, not that it is empty.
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
  // A third spelling, this time through an open: the identity returned with a handle must match
  // the one identify() gives for the name.
  FileOpen opened = files_.open_for_writing("Names.H");
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(same_file(opened.identity, *upper));
  files_.close(opened.handle);
  // Opening under another spelling does not rename the file, so the listing still shows the name
  // it was created with.
  EXPECT_TRUE(lists("names.h"));
}

TEST_F(WindowsFileSystemTest, NamesFileHasOneWriterAtATime) {
  write_file("NAMES.H", "old contents");
  FileOpen first = files_.open_for_writing("NAMES.H");
  ASSERT_TRUE(first.ok()) << condition_name(first.failure);
  EXPECT_EQ(files_.open_for_writing("NAMES.H").failure, FileCondition::kSharingConflict);
  // This open would share with writers, but the first handle does not, and the refusal of either
  // side is enough.
  EXPECT_EQ(hold("NAMES.H", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
  EXPECT_EQ(contents("NAMES.H"), "old contents") << "the file may still be read";
  // The part of a failed write is cut off again: the file ends where asked.
  const std::string block = "0123456789";
  // The ten bytes turn "old contents" into "0123456789ts". Cutting to 4 leaves "0123" and moves
  // the position to 4, so the next two bytes, "01", make "012301". Had the position stayed at 10,
  // a gap of zero bytes would follow the "0123".
  files_.write_block(first.handle, std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()));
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
  // The first argument is the new name, the second the existing file. The file system of the
  // temporary folder must support hard links, or the test stops here.
  ASSERT_TRUE(CreateHardLinkA("NAMES.H", "DEFS.CON", nullptr));
  FileOpen read = files_.open_for_reading("DEFS.CON");
  ASSERT_TRUE(read.ok());
  // Both names lead to the same volume serial and file id, while the final path follows the name
  // that was opened. Differing paths alone must therefore not make two files of one.
  std::optional<FileIdentity> link = files_.identify("NAMES.H");
  ASSERT_TRUE(link.has_value());
  EXPECT_NE(link->final_path, read.identity.final_path) << "each name has its own final path";
  EXPECT_EQ(link->links, 2u);
  EXPECT_TRUE(same_file(read.identity, *link));
  files_.close(read.handle);
}

TEST_F(WindowsFileSystemTest, HandlesAreGivenBackOnClose) {
  write_file("DEFS.CON", "y");
  FileOpen first = files_.open_for_reading("DEFS.CON");
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(files_.close(first.handle), FileCondition::kNone);
  // The first close emptied the slot, so system_handle() finds nothing and close() returns
  // kUnknown without calling CloseHandle again.
  EXPECT_NE(files_.close(first.handle), FileCondition::kNone) << "a handle closed twice";
  FileOpen second = files_.open_for_reading("DEFS.CON");
  // keep() fills the first empty slot, so the same number comes back. A number kept after its
  // close can thus come to mean another file.
  EXPECT_EQ(second.handle, first.handle);
  files_.close(second.handle);
}

// A current folder deeper than the old limit of 260 characters: it is told
// whole, and DEFS.CON and NAMES.H are found in it, opened, read and written.
TEST_F(WindowsFileSystemTest, FilesAreFoundAndOpenedInAFolderDeeperThan260Characters) {
  // Three names of 100 characters with their separators add 303 to the test's folder. This needs
  // long paths to be allowed for the system and the program; otherwise enter_folders() returns an
  // empty path and the check below ends the test.
  std::wstring deep = enter_folders({std::wstring(100, L'a'), std::wstring(100, L'b'), std::wstring(100, L'c')});
  ASSERT_GT(deep.size(), 300u);
  ASSERT_TRUE(write_wide(L"defs.con", "define A 1\r\n"));
  std::optional<std::string> directory = files_.current_directory();
  ASSERT_TRUE(directory.has_value()) << "the folder could not be told";
  EXPECT_EQ(*directory,
            folder_ + "\\" + std::string(100, 'a') + "\\" + std::string(100, 'b') + "\\" + std::string(100, 'c'));

  EXPECT_TRUE(lists("defs.con"));
  FileOpen definitions = files_.open_for_reading("defs.con");
  ASSERT_TRUE(definitions.ok()) << condition_name(definitions.failure);
  std::uint8_t block[512];
  EXPECT_EQ(files_.read_block(definitions.handle, block).count, 12u);

  // The three steps for a file that may not exist yet: the open reports it missing, create_empty()
  // makes it, and a second open gets the handle.
  EXPECT_EQ(files_.open_for_writing("NAMES.H").failure, FileCondition::kFileMissing);
  EXPECT_EQ(files_.create_empty("NAMES.H"), FileCondition::kNone);
  FileOpen output = files_.open_for_writing("NAMES.H");
  ASSERT_TRUE(output.ok()) << condition_name(output.failure);
  EXPECT_FALSE(same_file(output.identity, definitions.identity));
  const std::string line = "#define A 1\r\n";
  files_.write_block(output.handle, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
  EXPECT_EQ(files_.close(output.handle), FileCondition::kNone);
  EXPECT_EQ(files_.close(definitions.handle), FileCondition::kNone);
  // Read by its full path, which shows that the file was made in the deep folder itself.
  EXPECT_EQ(read_wide(deep + L"\\NAMES.H"), line);
}

// Folders and files named in scripts beyond any one code page: the folder
// is told in UTF-8, and a file listed under its UTF-8 name opens by it.
TEST_F(WindowsFileSystemTest, NamesInAnyScriptAreToldAndTakenInUtf8) {
  struct Case {
    const wchar_t* wide;
    const char* utf8;
  };
  // Both forms are written as escapes, so the encoding of this source does not matter. U+0394, for
  // example, is the two bytes ce 94, and U+1F3AE takes two UTF-16 units but four UTF-8 bytes.
  const Case cases[] = {
      {L"\u0394\u03b5\u03bb\u03c4\u03b1", "\xce\x94\xce\xb5\xce\xbb\xcf\x84\xce\xb1"},  // Greek
      {L"\u65e5\u672c\u8a9e", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},                  // Japanese
      {L"mod \U0001F3AE", "mod \xf0\x9f\x8e\xae"},  // a character outside the 16-bit plane
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    enter_folders({c.wide});
    std::optional<std::string> directory = files_.current_directory();
    ASSERT_TRUE(directory.has_value());
    EXPECT_EQ(*directory, folder_ + "\\" + c.utf8);

    std::wstring file = std::wstring(c.wide) + L".CON";
    ASSERT_TRUE(write_wide(file, "x"));
    // The same UTF-8 string is looked for in the listing and then given to identify() and the
    // open, so the conversion is checked in both directions.
    std::string listed = std::string(c.utf8) + ".CON";
    EXPECT_TRUE(lists(listed));
    EXPECT_TRUE(files_.identify(listed).has_value());
    FileOpen opened = files_.open_for_reading(listed);
    ASSERT_TRUE(opened.ok()) << condition_name(opened.failure);
    files_.close(opened.handle);
  }
}

}  // namespace
}  // namespace korvidal::host::windows
