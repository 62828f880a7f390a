#include "host/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace korvidal::host::posix {
namespace {

// Each test runs in a fresh folder of its own, made the current directory.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "korvidal-posix-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::current_path(folder_);
  }

  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  static void write_file(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }

  static std::string contents(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::string bytes(4096, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
  }

  BlockWrite write(FileHandle handle, std::string_view bytes) {
    return files_.write_block(handle,
                              std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }

  PosixFileSystem files_;
  std::filesystem::path folder_;
  std::filesystem::path previous_;
};

TEST_F(PosixFileSystemTest, OrdinaryFileHasOneWriterAtATime) {
  write_file("NAMES.H", "old contents");
  FileOpen first = files_.open_for_writing("NAMES.H");
  ASSERT_TRUE(first.ok()) << condition_name(first.failure);
  // A second open for writing is another holder, as a second run would be.
  FileOpen second = files_.open_for_writing("NAMES.H");
  EXPECT_EQ(second.failure, FileCondition::kSharingConflict);
  EXPECT_EQ(second.handle, kNoHandle);
  FileOpen reader = files_.open_for_reading("NAMES.H");
  EXPECT_TRUE(reader.ok()) << "reading takes no lock and meets none";
  files_.close(reader.handle);
  EXPECT_EQ(contents("NAMES.H"), "old contents");
  EXPECT_EQ(files_.close(first.handle), FileCondition::kNone);
  FileOpen again = files_.open_for_writing("NAMES.H");
  EXPECT_TRUE(again.ok()) << "the close gave the file back: " << condition_name(again.failure);
  files_.close(again.handle);
}

TEST_F(PosixFileSystemTest, FifoOpensNeverWait) {
  ASSERT_EQ(::mkfifo("FIFO", 0600), 0);
  // Nobody reads it: refused at once.
  FileOpen writer = files_.open_for_writing("FIFO");
  EXPECT_EQ(writer.failure, FileCondition::kUnknownUnit);
  EXPECT_EQ(writer.handle, kNoHandle);
  // Nobody writes it: open at once, and empty.
  FileOpen reader = files_.open_for_reading("FIFO");
  ASSERT_TRUE(reader.ok()) << condition_name(reader.failure);
  EXPECT_EQ(reader.kind, FileKind::kFifo);
  std::uint8_t block[512];
  BlockRead read = files_.read_block(reader.handle, block);
  EXPECT_EQ(read.count, 0U);
  EXPECT_EQ(read.failure, FileCondition::kNone);
  // With a reader at the other end the FIFO takes bytes, and neither
  // descriptor is left without waiting: reads wait for data, writes for room.
  writer = files_.open_for_writing("FIFO");
  ASSERT_TRUE(writer.ok()) << condition_name(writer.failure);
  EXPECT_EQ(::fcntl(writer.handle, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(::fcntl(reader.handle, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(write(writer.handle, "define A\r\n").accepted, 10U);
  read = files_.read_block(reader.handle, block);
  EXPECT_EQ(read.count, 10U);
  files_.close(writer.handle);
  files_.close(reader.handle);
}

TEST_F(PosixFileSystemTest, CutToALengthEndsTheFileAndPlacesTheNextWriteThere) {
  write_file("NAMES.H", "old contents that are longer");
  FileOpen opened = files_.open_for_writing("NAMES.H");
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(files_.cut_to_length(opened.handle, 0), FileCondition::kNone);
  EXPECT_EQ(contents("NAMES.H"), "");
  write(opened.handle, "0123456789");
  EXPECT_EQ(files_.cut_to_length(opened.handle, 4), FileCondition::kNone);
  EXPECT_EQ(contents("NAMES.H"), "0123");
  write(opened.handle, "ab");
  EXPECT_EQ(files_.close(opened.handle), FileCondition::kNone);
  EXPECT_EQ(contents("NAMES.H"), "0123ab");
}

TEST_F(PosixFileSystemTest, ListingPassesEveryEntry) {
  struct Names final : DirectoryEntryVisitor {
    std::vector<std::string> seen;
    void entry(std::string_view name) override { seen.emplace_back(name); }
  } names;
  write_file("names.h", "");
  write_file("DEFS.CON", "");
  ASSERT_TRUE(files_.list_current_directory(names));
  std::sort(names.seen.begin(), names.seen.end());
  EXPECT_EQ(names.seen, (std::vector<std::string>{".", "..", "DEFS.CON", "names.h"}));
}

TEST_F(PosixFileSystemTest, FolderThatMayBeSearchedButNotReadCannotBeListed) {
  write_file("names.h", "");
  ASSERT_EQ(::chmod(".", 0333), 0);
  // Root reads every folder: the look is made by a child process, which
  // gives up root for an unprivileged user first.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    struct Names final : DirectoryEntryVisitor {
      int seen = 0;
      void entry(std::string_view) override { ++seen; }
    } names;
    bool listed = files_.list_current_directory(names);
    bool found = files_.identify("names.h").has_value();
    ::_exit((listed ? 1 : 0) | (names.seen > 0 ? 2 : 0) | (found ? 0 : 4));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(".", 0755);
  ASSERT_TRUE(WIFEXITED(status));
  int result = WEXITSTATUS(status);
  ASSERT_NE(result, 100) << "could not give up root";
  EXPECT_EQ(result & 1, 0) << "the listing is refused";
  EXPECT_EQ(result & 2, 0) << "no entry is passed";
  EXPECT_EQ(result & 4, 0) << "a single name is still found";
}

}  // namespace
}  // namespace korvidal::host::posix
