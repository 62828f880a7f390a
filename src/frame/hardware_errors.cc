/*
 * Translates a host file condition into the numbered run-time error that stands for it.
 */
#include "frame/hardware_errors.h"

namespace korvidal::frame {

std::optional<ErrorCode> hardware_error(host::FileCondition condition) {
  using host::FileCondition;
  // In the order of the rule; the first row that matches decides.
  switch (condition) {
    case FileCondition::kSharingConflict: return error::kPermissionDenied;
    // Shares error 70 with a sharing conflict, so the code alone does not tell the two apart.
    case FileCondition::kWriteProtected: return error::kPermissionDenied;
    case FileCondition::kUnknownUnit: return error::kDeviceUnavailable;
    case FileCondition::kOutOfPaper: return error::kOutOfPaper;
    case FileCondition::kWriteFault: return error::kDeviceFault;
    case FileCondition::kDriveNotReady: return error::kDiskNotReady;
    case FileCondition::kUnknownMedia: return error::kDiskMediaError;
    case FileCondition::kDeviceNotReady: return error::kDeviceTimeout;
    case FileCondition::kHardwareFault: return error::kDeviceIoError;
    // An empty result means no error number is assigned here; a FileCondition value added later
    // also ends up here until it gets a row.
    default: return std::nullopt;
  }
}

}  // namespace korvidal::frame
