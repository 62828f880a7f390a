#include "host/posix/writer_locks.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "host/posix/interrupted_calls.h"

namespace korvidal::host::posix {
namespace {

struct flock whole_file(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end of the file, however long it grows
  return lock;
}

}  // namespace

FileCondition lock_for_one_writer(WriterLockRequests& requests) {
  LockAnswer record = requests.take_record_lock();
  if (record == LockAnswer::kHeldElsewhere) return FileCondition::kSharingConflict;
  if (requests.take_flock() != LockAnswer::kHeldElsewhere) return FileCondition::kNone;
  if (record != LockAnswer::kTaken) return FileCondition::kSharingConflict;
  // Another program's flock lock, or this writer's own record lock where a
  // flock lock is a record lock too: asked again without the record lock.
  requests.give_back_record_lock();
  if (requests.take_flock() == LockAnswer::kHeldElsewhere) return FileCondition::kSharingConflict;
  // Taken where the flock holder left between the two asks; refused where
  // the flock lock is a record lock too, which then holds the file alone.
  requests.take_record_lock();
  return FileCondition::kNone;
}

LockAnswer DescriptorLockRequests::take_record_lock() {
  struct flock lock = whole_file(F_WRLCK);
#ifdef F_OFD_SETLK
  record_command_ = F_OFD_SETLK;
  int rc = ::fcntl(fd_, F_OFD_SETLK, &lock);
  if (rc == -1 && errno == EINVAL) {  // a kernel without them
    record_command_ = F_SETLK;
    rc = ::fcntl(fd_, F_SETLK, &lock);
  }
#else
  record_command_ = F_SETLK;
  int rc = ::fcntl(fd_, F_SETLK, &lock);
#endif
  if (rc == 0) return LockAnswer::kTaken;
  if (errno == EAGAIN || errno == EACCES) return LockAnswer::kHeldElsewhere;
  return LockAnswer::kNotKept;
}

void DescriptorLockRequests::give_back_record_lock() {
  struct flock lock = whole_file(F_UNLCK);
  ::fcntl(fd_, record_command_, &lock);
}

LockAnswer DescriptorLockRequests::take_flock() {
  if (retry_interrupted([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) == 0) return LockAnswer::kTaken;
  // EWOULDBLOCK is the answer of flock(2); a file system that makes the lock
  // a byte-range lock on a server may give that lock's EACCES instead.
  if (errno == EWOULDBLOCK || errno == EACCES) return LockAnswer::kHeldElsewhere;
  return LockAnswer::kNotKept;
}

}  // namespace korvidal::host::posix
