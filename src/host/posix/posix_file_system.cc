#include "host/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

#include "host/posix/errno_conditions.h"
#include "host/posix/interrupted_calls.h"
#include "host/posix/writer_locks.h"

namespace korvidal::host::posix {
namespace {

FileCondition last_condition() { return condition_from_errno(errno); }

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISCHR(mode)) return FileKind::kCharacterDevice;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  return FileKind::kOther;
}

FileIdentity identity_of(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

int open_retrying(const char* path, int flags, mode_t mode = 0) {
  return retry_interrupted([&] { return ::open(path, flags | O_CLOEXEC | O_NOCTTY, mode); });
}

// Opens without waiting: opening a FIFO waits for a process at its other
// end, for ever if none comes. Once open, the descriptor waits again as
// usual, so that reads wait for data and writes for room.
int open_without_waiting(const char* path, int flags) {
  int fd = open_retrying(path, flags | O_NONBLOCK);
  if (fd < 0) return fd;
  int status = ::fcntl(fd, F_GETFL);
  if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

enum class Use : std::uint8_t { kReading, kWriting };

// Opens and describes the file. A directory is refused; an ordinary file
// opened for writing is locked for this writer (writer_locks.h).
FileOpen open_described(const std::string& name, Use use) {
  FileOpen result;
  int fd = open_without_waiting(name.c_str(), use == Use::kReading ? O_RDONLY : O_WRONLY);
  if (fd < 0) {
    result.failure = last_condition();
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    result.failure = last_condition();
    ::close(fd);
    return result;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    result.failure = FileCondition::kAccessRefused;
    return result;
  }
  if (use == Use::kWriting && S_ISREG(st.st_mode)) {
    DescriptorLockRequests locks(fd);
    result.failure = lock_for_one_writer(locks);
    if (!result.ok()) {
      ::close(fd);
      return result;
    }
  }
  result.handle = fd;
  result.kind = kind_of(st.st_mode);
  result.identity = identity_of(st);
  return result;
}

}  // namespace

std::optional<std::string> PosixFileSystem::current_directory() {
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

bool PosixFileSystem::list_current_directory(DirectoryEntryVisitor& visitor) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("."), ::closedir);
  if (!dir) return false;
  for (;;) {
    errno = 0;
    struct dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) return errno == 0;
    visitor.entry(entry->d_name);
  }
}

std::optional<FileIdentity> PosixFileSystem::identify(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return std::nullopt;
  return identity_of(st);
}

FileOpen PosixFileSystem::open_for_reading(const std::string& name) { return open_described(name, Use::kReading); }

FileOpen PosixFileSystem::open_for_writing(const std::string& name) { return open_described(name, Use::kWriting); }

FileCondition PosixFileSystem::create_empty(const std::string& name) {
  // O_EXCL: a file that appeared meanwhile is never cut by the creation.
  int fd = open_retrying(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return errno == EEXIST ? FileCondition::kNone : last_condition();
  return ::close(fd) == 0 ? FileCondition::kNone : last_condition();
}

BlockRead PosixFileSystem::read_block(FileHandle handle, std::span<std::uint8_t> into) {
  ssize_t n = retry_interrupted([&] { return ::read(handle, into.data(), into.size()); });
  if (n >= 0) return BlockRead{static_cast<std::size_t>(n), FileCondition::kNone};
  return BlockRead{0, last_condition()};
}

BlockWrite PosixFileSystem::write_block(FileHandle handle, std::span<const std::uint8_t> bytes) {
  // One request as the program sees it; the host may need several calls to
  // place it, and stops at the first that places nothing.
  BlockWrite result;
  result.accepted = write_all(handle, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  if (result.accepted < bytes.size() && errno != 0) result.failure = last_condition();
  return result;
}

FileCondition PosixFileSystem::cut_to_length(FileHandle handle, std::uint64_t length) {
  auto offset = static_cast<off_t>(length);
  if (retry_interrupted([&] { return ::ftruncate(handle, offset); }) != 0) return last_condition();
  return ::lseek(handle, offset, SEEK_SET) == offset ? FileCondition::kNone : last_condition();
}

FileCondition PosixFileSystem::close(FileHandle handle) {
  // The descriptor is released even when close reports a failure; it is
  // never closed twice.
  if (::close(handle) == 0) return FileCondition::kNone;
  return errno == EINTR ? FileCondition::kNone : last_condition();
}

}  // namespace korvidal::host::posix
