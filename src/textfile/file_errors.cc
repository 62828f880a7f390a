#include "textfile/file_errors.h"

#include "textfile/hardware_errors.h"

namespace korvidal::textfile {
namespace e = errors::error;

ErrorCode input_open_error(FileCondition condition) {
  if (auto hardware = hardware_error(condition)) return *hardware;
  switch (condition) {
    case FileCondition::kPathMissing: return e::kPathNotFound;
    case FileCondition::kAccessRefused: return e::kPathFileAccessError;
    default: return e::kFileNotFound;  // missing, no free handle, the rest
  }
}

ErrorCode read_error(FileCondition condition) {
  if (auto hardware = hardware_error(condition)) return *hardware;
  return e::kPathFileAccessError;
}

ErrorCode output_open_error(FileCondition condition) {
  if (auto hardware = hardware_error(condition)) return *hardware;
  switch (condition) {
    case FileCondition::kPathMissing: return e::kPathNotFound;
    case FileCondition::kAccessRefused:
    case FileCondition::kUnknown: return e::kPathFileAccessError;
    default: return e::kTooManyFiles;  // no free handle, the rest
  }
}

ErrorCode output_create_error(FileCondition condition) {
  if (auto hardware = hardware_error(condition)) return *hardware;
  switch (condition) {
    case FileCondition::kNoRoom:  // the directory can take no further entry
    case FileCondition::kUnknown: return e::kTooManyFiles;
    case FileCondition::kAccessRefused: return e::kPathFileAccessError;
    case FileCondition::kFileMissing:
    case FileCondition::kPathMissing: return e::kFileNotFound;
    default: return e::kTooManyFiles;
  }
}

ErrorCode output_reopen_error(FileCondition condition) {
  if (auto hardware = hardware_error(condition)) return *hardware;
  switch (condition) {
    case FileCondition::kAccessRefused:
    case FileCondition::kUnknown: return e::kPathFileAccessError;
    case FileCondition::kFileMissing:
    case FileCondition::kPathMissing: return e::kFileNotFound;
    default: return e::kTooManyFiles;
  }
}

ErrorCode write_error(FileCondition condition) {
  if (auto hardware = hardware_error(condition)) return *hardware;
  return e::kPathFileAccessError;
}

}  // namespace korvidal::textfile
