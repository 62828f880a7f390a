#include "host/windows/last_error_conditions.h"

#include <windows.h>

namespace korvidal::host::windows {

// Every value the file requests of this program can meet has its row; the
// first row that holds a value decides:
//
//   sharing and lock violations, a file mapped by another process
//                                           sharing conflict (hardware)
//   write-protected medium                  write protected (hardware)
//   bad unit, device not there              unknown unit (hardware)
//   drive not ready, no medium              drive not ready (hardware)
//   out of paper                            out of paper (hardware)
//   write fault                             write fault (hardware)
//   not a DOS disk, media not recognised    unknown media (hardware)
//   time-out of a device                    device not ready (hardware)
//   CRC, seek, sector not found, read fault, general failure, I/O device
//   error, bad command or length, wrong disk, corrupt disk
//                                           hardware fault
//   disk full                               no room
//   directory entry cannot be made          no room (the directory is full)
//   file not found                          file missing
//   path not found, invalid drive or name   path missing
//   too many open files                     no free handle
//   access denied, current directory, delete pending
//                                           access refused
//   anything else                           the cause cannot be told
FileCondition condition_from_last_error(std::uint32_t last_error) {
  switch (last_error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return FileCondition::kSharingConflict;
    case ERROR_WRITE_PROTECT: return FileCondition::kWriteProtected;
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED: return FileCondition::kUnknownUnit;
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE: return FileCondition::kDriveNotReady;
    case ERROR_OUT_OF_PAPER: return FileCondition::kOutOfPaper;
    case ERROR_WRITE_FAULT: return FileCondition::kWriteFault;
    case ERROR_NOT_DOS_DISK:
    case ERROR_UNRECOGNIZED_MEDIA: return FileCondition::kUnknownMedia;
    case ERROR_SEM_TIMEOUT: return FileCondition::kDeviceNotReady;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_BAD_COMMAND:
    case ERROR_BAD_LENGTH:
    case ERROR_WRONG_DISK:
    case ERROR_DISK_CORRUPT:
    case ERROR_FILE_CORRUPT: return FileCondition::kHardwareFault;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_CANNOT_MAKE: return FileCondition::kNoRoom;
    case ERROR_FILE_NOT_FOUND: return FileCondition::kFileMissing;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return FileCondition::kPathMissing;
    case ERROR_TOO_MANY_OPEN_FILES: return FileCondition::kNoFreeHandle;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_DELETE_PENDING: return FileCondition::kAccessRefused;
    default: return FileCondition::kUnknown;
  }
}

FileCondition last_condition() { return condition_from_last_error(GetLastError()); }

}  // namespace korvidal::host::windows
