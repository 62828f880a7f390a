/*
 * Turns a FileCondition into fixed text through one switch and keeps no state; the results are
 * string literals, so the pointer stays valid for the whole run and is not to be freed.
 */
#include "host/file_system.h"

namespace korvidal::host {

const char* condition_name(FileCondition condition) {
  // With no default label, compilers that check switches over enums can warn when a new condition
  // has no name here.
  switch (condition) {
    case FileCondition::kNone: return "none";
    case FileCondition::kFileMissing: return "file missing";
    case FileCondition::kPathMissing: return "path missing";
    case FileCondition::kAccessRefused: return "access refused";
    case FileCondition::kNoFreeHandle: return "no free handle";
    case FileCondition::kNoRoom: return "no room";
    case FileCondition::kSharingConflict: return "sharing conflict";
    case FileCondition::kWriteProtected: return "write protected";
    case FileCondition::kUnknownUnit: return "unknown unit";
    case FileCondition::kOutOfPaper: return "out of paper";
    case FileCondition::kWriteFault: return "write fault";
    case FileCondition::kDriveNotReady: return "drive not ready";
    case FileCondition::kUnknownMedia: return "unknown media";
    case FileCondition::kDeviceNotReady: return "device not ready";
    case FileCondition::kHardwareFault: return "hardware fault";
    case FileCondition::kUnknown: return "unknown";
  }
  // Reached only by a value that is no enumerator, which the one-byte underlying type can hold:
  // 16, one past kUnknown, gives "?".
  return "?";
}

}  // namespace korvidal::host
