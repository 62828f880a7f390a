// The locks a writer of NAMES.H holds, so that no other program that locks
// the file writes it meanwhile: a whole-file fcntl write lock and a flock
// lock, both on the writer's own open file description. Programs lock files
// one way or the other (lockf and fcntl, or flock), and on a local Linux
// file system the two kinds never meet: each is seen only by its own kind.
//
// Holding both never locks the writer out by itself. Where the file system
// keeps the two kinds apart, they cannot conflict. Where it makes a flock
// lock a whole-file record lock (NFS, CIFS), the two meet:
// - on NFS a lock's owner is the open file description, for a flock lock as
//   for an open-file-description fcntl lock, so both are one owner's and
//   the server merges them;
// - where they still conflict (CIFS byte-range locks, which refuse an
//   overlapping lock even to its own handle; the process-owned fcntl lock of
//   a kernel without open-file-description locks, on NFS), the refused flock
//   is asked again once the writer's fcntl lock is given back. Refused again,
//   another program holds the file. Taken then, it was the writer's own lock
//   in the way, and the flock lock alone holds the file: on that file system
//   it is the record lock every other program's lock meets. (The fcntl lock
//   is then asked for once more, and kept if given: so it is where the file
//   system keeps the kinds apart and another program's flock lock was
//   given back between the two asks.)
#pragma once

#include <cstdint>

#include "host/file_system.h"

namespace korvidal::host::posix {

// What a file system answers a lock request.
enum class LockAnswer : std::uint8_t {
  kTaken,
  kHeldElsewhere,  // another lock stands in the way
  kNotKept,        // the file system keeps no locks of this kind
};

// The lock requests on one open file, none of which waits.
class WriterLockRequests {
 public:
  virtual LockAnswer take_record_lock() = 0;  // a whole-file fcntl write lock
  virtual void give_back_record_lock() = 0;
  virtual LockAnswer take_flock() = 0;  // an exclusive flock lock

 protected:
  ~WriterLockRequests() = default;
};

// Takes the writer's locks: the record lock first, then the flock lock.
// kSharingConflict when another program holds the file locked; kNone when
// the locks that the file system keeps are held (none, where it keeps none).
FileCondition lock_for_one_writer(WriterLockRequests& requests);

// The requests on the open file description of `fd`. The fcntl lock is one
// of the open file description where the system has them; elsewhere (or
// where the kernel refuses them) a lock of the process.
class DescriptorLockRequests final : public WriterLockRequests {
 public:
  explicit DescriptorLockRequests(int fd) : fd_(fd) {}
  LockAnswer take_record_lock() override;
  void give_back_record_lock() override;
  LockAnswer take_flock() override;

 private:
  int fd_;
  int record_command_ = 0;  // the fcntl command the record lock was taken with
};

}  // namespace korvidal::host::posix
