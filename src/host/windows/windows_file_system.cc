#include "host/windows/windows_file_system.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "host/windows/last_error_conditions.h"
#include "host/windows/wide_names.h"

namespace korvidal::host::windows {
namespace {

// DEFS.CON may be read and written by others while it is read here. NAMES.H
// may be read by others but has one writer at a time: a second open of it
// for writing is a sharing violation.
constexpr DWORD kShareWithOthers = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kShareWithReaders = FILE_SHARE_READ;

FileKind kind_of(HANDLE handle, const BY_HANDLE_FILE_INFORMATION* info) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      if (info != nullptr && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileKind::kDirectory;
      }
      return FileKind::kRegular;
    case FILE_TYPE_CHAR: return FileKind::kCharacterDevice;
    case FILE_TYPE_PIPE: return FileKind::kFifo;
    default: return FileKind::kOther;
  }
}

// The file's final path (links and junctions followed), in UTF-8; empty
// when the system cannot tell it.
std::string final_path_of(HANDLE handle) {
  DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  if (needed == 0) return {};
  std::wstring path(needed, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, path.data(), needed, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= needed) return {};
  return utf8_name(std::wstring_view(path.data(), length));
}

// The volume serial and the 128-bit file id where the system gives them;
// otherwise the 32-bit serial and 64-bit index of the older call, which are
// unique on the file systems that lack the newer one. Then the link count
// and the final path, which tell apart files of the same serial and id on
// volumes that share a serial number. Nothing when none of these is known.
std::optional<FileIdentity> identity_of(HANDLE handle, const BY_HANDLE_FILE_INFORMATION* info) {
  FileIdentity identity;
  FILE_ID_INFO id{};
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    identity.device = id.VolumeSerialNumber;
    std::memcpy(&identity.serial, id.FileId.Identifier, sizeof identity.serial);
    std::memcpy(&identity.serial_high, id.FileId.Identifier + sizeof identity.serial, sizeof identity.serial_high);
  } else if (info != nullptr) {
    identity.device = info->dwVolumeSerialNumber;
    identity.serial = (static_cast<std::uint64_t>(info->nFileIndexHigh) << 32) | info->nFileIndexLow;
  } else {
    identity.serial_known = false;
  }
  if (info != nullptr) identity.links = info->nNumberOfLinks;
  identity.final_path = final_path_of(handle);
  if (!identity.serial_known && identity.final_path.empty()) return std::nullopt;
  return identity;
}

}  // namespace

WindowsFileSystem::~WindowsFileSystem() {
  for (SystemHandle handle : handles_) {
    if (handle != nullptr) CloseHandle(handle);
  }
}

FileHandle WindowsFileSystem::keep(SystemHandle handle) {
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    if (handles_[i] == nullptr) {
      handles_[i] = handle;
      return static_cast<FileHandle>(i);
    }
  }
  handles_.push_back(handle);
  return static_cast<FileHandle>(handles_.size() - 1);
}

WindowsFileSystem::SystemHandle WindowsFileSystem::system_handle(FileHandle handle) const {
  if (handle < 0 || static_cast<std::size_t>(handle) >= handles_.size()) return INVALID_HANDLE_VALUE;
  SystemHandle found = handles_[static_cast<std::size_t>(handle)];
  return found == nullptr ? INVALID_HANDLE_VALUE : found;
}

// Every name goes to the system and comes from it through the wide calls:
// the folder may be deeper than the old 260-character limit (where the
// system allows long paths) and may be named in any script.
std::optional<std::string> WindowsFileSystem::current_directory() {
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring buffer(needed, L'\0');
  DWORD length = GetCurrentDirectoryW(needed, buffer.data());
  if (length == 0 || length >= needed) return std::nullopt;
  return utf8_name(std::wstring_view(buffer.data(), length));
}

bool WindowsFileSystem::list_current_directory(DirectoryEntryVisitor& visitor) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(L"*", &found);
  // An empty root folder has not even "." and "..": listed, with no entry.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  struct SearchEnd {
    HANDLE search;
    ~SearchEnd() { FindClose(search); }
  } end{search};
  do visitor.entry(utf8_name(found.cFileName));
  while (FindNextFileW(search, &found));
  return GetLastError() == ERROR_NO_MORE_FILES;
}

std::optional<FileIdentity> WindowsFileSystem::identify(const std::string& name) {
  // No access asked for, only the file's facts: never a sharing conflict.
  HANDLE handle = CreateFileW(wide_name(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  bool described = GetFileInformationByHandle(handle, &info) != 0;
  std::optional<FileIdentity> identity = identity_of(handle, described ? &info : nullptr);
  CloseHandle(handle);
  return identity;
}

FileOpen WindowsFileSystem::open_existing(const std::string& name, std::uint32_t access) {
  FileOpen result;
  DWORD share = access == GENERIC_WRITE ? kShareWithReaders : kShareWithOthers;
  HANDLE handle =
      CreateFileW(wide_name(name).c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // A directory cannot be opened as a file at all: access is refused.
    result.failure = last_condition();
    return result;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  bool described = GetFileInformationByHandle(handle, &info) != 0;
  result.kind = kind_of(handle, described ? &info : nullptr);
  if (result.kind == FileKind::kDirectory) {
    CloseHandle(handle);
    result.failure = FileCondition::kAccessRefused;
    return result;
  }
  // Unknown, it matches no other file; the full path names decide then.
  std::optional<FileIdentity> identity = identity_of(handle, described ? &info : nullptr);
  if (identity) {
    result.identity = std::move(*identity);
  } else {
    result.identity.serial_known = false;
  }
  result.handle = keep(handle);
  return result;
}

FileOpen WindowsFileSystem::open_for_reading(const std::string& name) { return open_existing(name, GENERIC_READ); }

FileOpen WindowsFileSystem::open_for_writing(const std::string& name) {
  return open_existing(name, GENERIC_WRITE);
}

FileCondition WindowsFileSystem::create_empty(const std::string& name) {
  // CREATE_NEW: a file that appeared meanwhile is never cut by the creation.
  HANDLE handle = CreateFileW(wide_name(name).c_str(), GENERIC_WRITE, kShareWithOthers, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return FileCondition::kNone;
    return condition_from_last_error(error);
  }
  return CloseHandle(handle) ? FileCondition::kNone : last_condition();
}

BlockRead WindowsFileSystem::read_block(FileHandle handle, std::span<std::uint8_t> into) {
  DWORD count = 0;
  if (ReadFile(system_handle(handle), into.data(), static_cast<DWORD>(into.size()), &count, nullptr)) {
    return BlockRead{count, FileCondition::kNone};
  }
  DWORD error = GetLastError();
  // The writer of a pipe has gone: that is its end, not a failure.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return BlockRead{0, FileCondition::kNone};
  return BlockRead{0, condition_from_last_error(error)};
}

BlockWrite WindowsFileSystem::write_block(FileHandle handle, std::span<const std::uint8_t> bytes) {
  // One request as the program sees it; the system may place it in several
  // writes, and the first that places nothing ends it.
  BlockWrite result;
  HANDLE system = system_handle(handle);
  while (result.accepted < bytes.size()) {
    DWORD written = 0;
    BOOL ok = WriteFile(system, bytes.data() + result.accepted, static_cast<DWORD>(bytes.size() - result.accepted),
                        &written, nullptr);
    result.accepted += written;
    if (!ok) {
      result.failure = last_condition();
      break;
    }
    if (written == 0) break;
  }
  return result;
}

FileCondition WindowsFileSystem::cut_to_length(FileHandle handle, std::uint64_t length) {
  HANDLE system = system_handle(handle);
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFilePointerEx(system, end, nullptr, FILE_BEGIN)) return last_condition();
  // A file of that length already has nothing to cut; asking anyway can fail
  // on a full disk where the system extends the file by a byte before it
  // sets the end.
  LARGE_INTEGER size{};
  if (GetFileSizeEx(system, &size) && size.QuadPart == end.QuadPart) return FileCondition::kNone;
  return SetEndOfFile(system) ? FileCondition::kNone : last_condition();
}

FileCondition WindowsFileSystem::close(FileHandle handle) {
  HANDLE system = system_handle(handle);
  if (system == INVALID_HANDLE_VALUE) return FileCondition::kUnknown;
  // The number is given back even when the system reports a failure; the
  // handle is never closed twice.
  handles_[static_cast<std::size_t>(handle)] = nullptr;
  return CloseHandle(system) ? FileCondition::kNone : last_condition();
}

}  // namespace korvidal::host::windows
