#include "textfile/hardware_errors.h"

namespace korvidal::textfile {

std::optional<errors::ErrorCode> hardware_error(host::FileCondition condition) {
  using host::FileCondition;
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

}  // namespace korvidal::textfile
