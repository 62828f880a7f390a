#include "host/posix/errno_conditions.h"

#include <cerrno>

namespace korvidal::host::posix {

// The first row that holds an error number decides its condition:
//
//   EROFS                                write-protected medium (hardware)
//   ENOSPC EDQUOT EFBIG                  no room: a full disk on a write,
//                                        a directory that takes no further
//                                        entry on a create
//   EACCES EPERM EISDIR                  access refused
//   EAGAIN EWOULDBLOCK EBUSY ETXTBSY     sharing or lock conflict (hardware)
//   ENOENT                               the file is missing
//   ENOTDIR ENAMETOOLONG                 a directory on the path is missing
//   EMFILE ENFILE                        no free handle
//   ENXIO ENODEV                         unknown unit (hardware): also a
//                                        FIFO that nobody reads, opened for
//                                        writing without waiting
//   ENOMEDIUM                            drive not ready (hardware)
//   EMEDIUMTYPE                          unknown media type (hardware)
//   ETIMEDOUT                            character device not ready (hardware)
//   EIO EREMOTEIO EUCLEAN ESTALE EBADMSG read fault and other hardware faults
//   anything else                        the cause cannot be told
FileCondition condition_from_errno(int error_number) {
  switch (error_number) {
    case EROFS: return FileCondition::kWriteProtected;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG: return FileCondition::kNoRoom;
    case EACCES:
    case EPERM:
    case EISDIR: return FileCondition::kAccessRefused;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EBUSY:
    case ETXTBSY: return FileCondition::kSharingConflict;
    case ENOENT: return FileCondition::kFileMissing;
    case ENOTDIR:
    case ENAMETOOLONG: return FileCondition::kPathMissing;
    case EMFILE:
    case ENFILE: return FileCondition::kNoFreeHandle;
    case ENXIO:
    case ENODEV: return FileCondition::kUnknownUnit;
#ifdef ENOMEDIUM
    case ENOMEDIUM: return FileCondition::kDriveNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE: return FileCondition::kUnknownMedia;
#endif
    case ETIMEDOUT: return FileCondition::kDeviceNotReady;
    case EIO:
#ifdef EREMOTEIO
    case EREMOTEIO:
#endif
#ifdef EUCLEAN
    case EUCLEAN:
#endif
    case ESTALE:
    case EBADMSG: return FileCondition::kHardwareFault;
    default: return FileCondition::kUnknown;
  }
}

}  // namespace korvidal::host::posix
