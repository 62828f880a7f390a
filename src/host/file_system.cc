#include "host/file_system.h"

namespace korvidal::host {

const char* condition_name(FileCondition condition) {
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
  return "?";
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  bool serials_told = a.serial_known && b.serial_known;
  if (serials_told && (a.device != b.device || a.serial != b.serial || a.serial_high != b.serial_high))
    return false;
  bool paths_told = !a.final_path.empty() && !b.final_path.empty();
  if (!paths_told) return serials_told;
  if (a.final_path == b.final_path) return true;
  // Different final paths: one file only when it is known to have several
  // names. Two volumes with one serial number, or a device number shared by
  // several mounts, give distinct files the same serial; each of those files
  // has its one name.
  return serials_told && a.links > 1 && b.links > 1;
}

}  // namespace korvidal::host
