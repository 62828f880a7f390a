#include "textfile/file_errors.h"

#include <array>
#include <cstddef>

namespace korvidal::textfile {
namespace {

namespace e = errors::error;

constexpr ErrorCode kNotFound = e::kFileNotFound;            // 53 "File not found"
constexpr ErrorCode kTooMany = e::kTooManyFiles;             // 67 "Too many files"
constexpr ErrorCode kAccessError = e::kPathFileAccessError;  // 75 "Path/File access error"
constexpr ErrorCode kNoPath = e::kPathNotFound;              // 76 "Path not found"

using ByRequest = std::array<ErrorCode, 5>;  // in the order of FileRequest

struct Row {
  FileCondition condition;
  ByRequest error;
};

using C = FileCondition;

// clang-format off
//                                open           open           create         open NAMES.H   read, write,
//                                DEFS.CON       NAMES.H        NAMES.H        again          cut, close
constexpr std::array<Row, 5> kTable = {{
    {C::kPathMissing,   ByRequest{kNoPath,       kNoPath,       kNotFound,     kNotFound,     kAccessError}},
    {C::kFileMissing,   ByRequest{kNotFound,     kTooMany,      kNotFound,     kNotFound,     kAccessError}},
    {C::kAccessRefused, ByRequest{kAccessError,  kAccessError,  kAccessError,  kAccessError,  kAccessError}},
    {C::kUnknown,       ByRequest{kNotFound,     kAccessError,  kTooMany,      kAccessError,  kAccessError}},
    {C::kNoRoom,        ByRequest{kNotFound,     kTooMany,      kTooMany,      kTooMany,      kAccessError}},
}};
// Any other condition (no free file handle, and the rest):
constexpr ByRequest kOtherwise = {kNotFound,     kTooMany,      kTooMany,      kTooMany,      kAccessError};
// clang-format on

}  // namespace

std::optional<ErrorCode> hardware_error(FileCondition condition) {
  // Each hardware condition the host reports gives up the request with an
  // error of its own; a sharing conflict and a write-protected disk are both
  // refused permission.
  switch (condition) {
    case FileCondition::kSharingConflict: return errors::error::kPermissionDenied;
    case FileCondition::kWriteProtected: return errors::error::kPermissionDenied;
    case FileCondition::kUnknownUnit: return errors::error::kDeviceUnavailable;
    case FileCondition::kOutOfPaper: return errors::error::kOutOfPaper;
    case FileCondition::kWriteFault: return errors::error::kDeviceFault;
    case FileCondition::kDriveNotReady: return errors::error::kDiskNotReady;
    case FileCondition::kUnknownMedia: return errors::error::kDiskMediaError;
    case FileCondition::kDeviceNotReady: return errors::error::kDeviceTimeout;
    case FileCondition::kHardwareFault: return errors::error::kDeviceIoError;
    default: return std::nullopt;
  }
}

ErrorCode file_error(FileRequest request, FileCondition condition) {
  if (auto hardware = hardware_error(condition)) return *hardware;
  auto column = static_cast<std::size_t>(request);
  for (const Row& row : kTable) {
    if (row.condition == condition) return row.error[column];
  }
  return kOtherwise[column];
}

}  // namespace korvidal::textfile
