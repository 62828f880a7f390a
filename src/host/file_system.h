// The file services the program asks of its host: open, create, read, write,
// cut, close, and the facts about the current directory that the file-name
// rules need. Every failure comes back as a FileCondition; what the program
// makes of a condition (which run-time error) is decided outside the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvidal::host {

// Why a file request failed. Each host maps its own error reports onto these
// in exactly one table; the rows marked "hardware" are the conditions that a
// PC reports through its critical-error handler.
enum class FileCondition : std::uint8_t {
  kNone,
  kFileMissing,      // the file itself does not exist
  kPathMissing,      // a directory on the way to the file does not exist
  kAccessRefused,    // refused for a reason other than sharing: rights, a directory...
  kNoFreeHandle,     // the process or the system has no free file handle
  kNoRoom,           // the medium is full or a size limit is reached
  kSharingConflict,  // hardware: another process holds the file shared or locked
  kWriteProtected,   // hardware: the medium is write-protected
  kUnknownUnit,      // hardware: no such unit or device
  kOutOfPaper,       // hardware: printer out of paper
  kWriteFault,       // hardware: write fault
  kDriveNotReady,    // hardware: disk drive not ready (no medium)
  kUnknownMedia,     // hardware: unknown media type
  kDeviceNotReady,   // hardware: character device not ready
  kHardwareFault,    // hardware: read fault, seek error, data error, the rest
  kUnknown,          // the cause cannot be told
};

// Short English name of a condition, for test messages and the double's log.
const char* condition_name(FileCondition condition);

enum class FileKind : std::uint8_t {
  kRegular,
  kDirectory,
  kCharacterDevice,
  kFifo,
  kOther,
};

// What tells whether two names lead to the same file: the device (the
// volume) and the file's serial number on it, as wide as 128 bits; where the
// host can tell them, the number of names the file has and its final path
// (every link followed). same_file() decides.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t serial = 0;
  std::uint64_t serial_high = 0;  // the upper half of a 128-bit serial
  bool serial_known = true;       // false: device and serial could not be told
  std::uint32_t links = 0;        // names the file has; 0 when not told
  std::string final_path{};       // empty when not told
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// True when both identities are known to be one file: the device and serial
// agree and, where both final paths are told, so do they, unless the file has
// more than one name (hard links give one file several final paths). False
// when nothing is known of either: the full path names must decide then.
bool same_file(const FileIdentity& a, const FileIdentity& b);

using FileHandle = int;
inline constexpr FileHandle kNoHandle = -1;

struct FileOpen {
  FileHandle handle = kNoHandle;
  FileKind kind = FileKind::kRegular;
  FileIdentity identity;
  FileCondition failure = FileCondition::kNone;
  bool ok() const { return failure == FileCondition::kNone; }
};

struct BlockRead {
  std::size_t count = 0;  // 0 with no failure: the physical end of the file
  FileCondition failure = FileCondition::kNone;
};

// A write that accepted fewer bytes than offered has failure kNone (or kNoRoom
// when the host said why); the caller treats both as a full medium.
struct BlockWrite {
  std::size_t accepted = 0;
  FileCondition failure = FileCondition::kNone;
};

// Takes the names of a directory's entries one at a time, as the host reads
// them.
class DirectoryEntryVisitor {
 public:
  virtual void entry(std::string_view name) = 0;

 protected:
  ~DirectoryEntryVisitor() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The current directory as an absolute path, or nothing when it cannot be
  // told (for instance it was removed).
  virtual std::optional<std::string> current_directory() = 0;

  // Passes the name of each entry of the current directory to `visitor`, in
  // any order, one at a time: the host never holds the whole listing. False
  // when the directory cannot be listed (it may be searched but not read) or
  // the listing broke off; the names passed until then are real entries.
  virtual bool list_current_directory(DirectoryEntryVisitor& visitor) = 0;

  // The identity of the file that `name` (in the current directory) denotes,
  // links followed; nothing when there is no such file.
  virtual std::optional<FileIdentity> identify(const std::string& name) = 0;

  // Opens an existing file for reading only, without any lock. A directory is
  // refused (kAccessRefused): it holds no data to read. The open never waits:
  // a FIFO that nobody writes opens at once and reads as empty.
  virtual FileOpen open_for_reading(const std::string& name) = 0;

  // Opens an existing file for writing only: never creates it, never cuts it.
  // An ordinary file is held for this one writer: while it is held, another
  // run's open of it for writing fails with kSharingConflict (other programs
  // may ignore the hold). The open never waits: a FIFO that nobody reads is
  // refused.
  virtual FileOpen open_for_writing(const std::string& name) = 0;

  // Creates `name` as an empty ordinary file with default rights and closes
  // it again. A file of that name that appeared meanwhile is left alone and
  // counts as success.
  virtual FileCondition create_empty(const std::string& name) = 0;

  // Reads up to into.size() bytes from the file position on and moves it
  // past them. A read that fails delivers nothing and leaves the position
  // where it was, so that the same bytes can be asked for again.
  virtual BlockRead read_block(FileHandle handle, std::span<std::uint8_t> into) = 0;
  virtual BlockWrite write_block(FileHandle handle, std::span<const std::uint8_t> bytes) = 0;

  // Cuts the file to `length` bytes, at most its present length, and puts
  // the file position there.
  virtual FileCondition cut_to_length(FileHandle handle, std::uint64_t length) = 0;

  // Closes the handle. The handle is given back even when the close fails.
  virtual FileCondition close(FileHandle handle) = 0;
};

}  // namespace korvidal::host
