/*
 * Checks lock_for_one_writer against an in-memory file whose conflict rules each case chooses, and
 * once against a real temporary file. The emulated file keeps our locks and those of other
 * programs in one list, and each request is judged against that list by the rules of the case. The
 * real-file test opens the file a second time and asks from there whether both locks can be seen.
 */
#include "host/posix/writer_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace korvidal::host::posix {
namespace {

// A file on a file system whose lock rules are chosen, seen from one
// writer. Locks are records of their kind and owner; the writer's fcntl lock
// is owned by its open file description or by its process.
struct LockRules {
  bool flock_kept = true;
  bool record_kept = true;
  bool flock_is_record_lock = false;  // NFS, CIFS: a flock lock goes to the server as a record lock
  bool own_locks_merge = true;        // false: an overlapping lock is refused to its own owner too
};

enum class Kind { kRecord, kFlock };
// Our two owners are kept apart so that a process-owned record lock can stand in the way of our
// own flock lock, even where the locks of one owner merge.
enum Owner { kOurDescription, kOurProcess, kAnotherProgram };

struct Held {
  Kind kind;
  Owner owner;
};

class EmulatedFile final : public WriterLockRequests {
 public:
  EmulatedFile(LockRules rules, Owner record_owner, std::vector<Held> others)
      : rules_(rules), record_owner_(record_owner), held_(std::move(others)) {}

  LockAnswer take_record_lock() override { return take(Kind::kRecord, record_owner_, rules_.record_kept); }
  void give_back_record_lock() override {
    std::erase_if(held_, [&](const Held& h) { return is_ours(h, Kind::kRecord); });
  }
  LockAnswer take_flock() override {
    LockAnswer answer = take(Kind::kFlock, kOurDescription, rules_.flock_kept);
    // A holder that is gone by the next request.
    if (answer == LockAnswer::kHeldElsewhere && flock_holder_leaves_) {
      // Runs after the answer is settled, so this request is still refused and only the next one
      // finds the other program's locks gone.
      std::erase_if(held_, [](const Held& h) { return h.owner == kAnotherProgram; });
    }
    return answer;
  }

  void flock_holder_leaves_after_one_refusal() { flock_holder_leaves_ = true; }
  bool holds(Kind kind) const {
    return std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return is_ours(h, kind); });
  }
  std::vector<Kind> asked;

 private:
  bool is_ours(const Held& h, Kind kind) const { return h.kind == kind && h.owner != kAnotherProgram; }

  // Without flock_is_record_lock only locks of one kind meet. With it, a flock lock of our
  // description is refused by a record lock of our process, since the owners differ. Had both the
  // description as owner, they would merge under kNfs and still conflict under kCifs.
  bool conflicts(Kind kind, Owner owner, const Held& h) const {
    bool same_space = kind == h.kind || rules_.flock_is_record_lock;
    if (!same_space) return false;
    return !(owner == h.owner && rules_.own_locks_merge);
  }

  LockAnswer take(Kind kind, Owner owner, bool kept) {
    asked.push_back(kind);
    if (!kept) return LockAnswer::kNotKept;
    for (const Held& h : held_) {
      if (conflicts(kind, owner, h)) return LockAnswer::kHeldElsewhere;
    }
    held_.push_back({kind, owner});
    return LockAnswer::kTaken;
  }

  LockRules rules_;
  Owner record_owner_;
  std::vector<Held> held_;
  bool flock_holder_leaves_ = false;
};

constexpr LockRules kLocal{};
constexpr LockRules kNfs{.flock_is_record_lock = true};
constexpr LockRules kCifs{.flock_is_record_lock = true, .own_locks_merge = false};
constexpr LockRules kNoLocks{.flock_kept = false, .record_kept = false};
constexpr LockRules kRecordLocksOnly{.flock_kept = false};
constexpr LockRules kFlockOnly{.record_kept = false};

// One row of the table: others are the locks in place before the writer asks, and the two flags
// are compared only when result is kNone.
struct LockCase {
  const char* name;
  LockRules rules;
  Owner record_owner;
  std::vector<Held> others;
  FileCondition result;
  bool record_held;
  bool flock_held;
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class WriterLocksTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(WriterLocksTest, TakesTheLocksTheFileSystemKeepsAndNeverItsOwnAsAnothers) {
  const LockCase& c = GetParam();
  EmulatedFile file(c.rules, c.record_owner, c.others);
  FileCondition result = lock_for_one_writer(file);
  EXPECT_EQ(result, c.result) << condition_name(result);
  if (c.result == FileCondition::kNone) {
    EXPECT_EQ(file.holds(Kind::kRecord), c.record_held);
    EXPECT_EQ(file.holds(Kind::kFlock), c.flock_held);
  }
  EXPECT_EQ(file.asked.front(), Kind::kRecord) << "the record lock is asked for first";
}

const Held kOthersFlock{Kind::kFlock, kAnotherProgram};
const Held kOthersRecord{Kind::kRecord, kAnotherProgram};
constexpr FileCondition kHeld = FileCondition::kSharingConflict;
constexpr FileCondition kFree = FileCondition::kNone;

// In NfsProcessLockGivesWayToTheFlock our record lock goes in first and blocks our flock lock.
// Once it is given back the flock lock is taken, and then blocks a record lock in turn, hence
// false, true.
INSTANTIATE_TEST_SUITE_P(
    FileSystems, WriterLocksTest,
    ::testing::Values(
        // name, rules, owner of our record lock, other holders, result, record held, flock held
        LockCase{"LocalFileBothLocks", kLocal, kOurDescription, {}, kFree, true, true},
        LockCase{"LocalFileProcessLockBoth", kLocal, kOurProcess, {}, kFree, true, true},
        LockCase{"LocalFileOthersFlock", kLocal, kOurDescription, {kOthersFlock}, kHeld, false, false},
        LockCase{"LocalFileOthersRecordLock", kLocal, kOurDescription, {kOthersRecord}, kHeld, false, false},
        LockCase{"NfsOneOwnerBothLocks", kNfs, kOurDescription, {}, kFree, true, true},
        LockCase{"NfsProcessLockGivesWayToTheFlock", kNfs, kOurProcess, {}, kFree, false, true},
        LockCase{"NfsOthersFlock", kNfs, kOurDescription, {kOthersFlock}, kHeld, false, false},
        LockCase{"NfsOthersRecordLock", kNfs, kOurProcess, {kOthersRecord}, kHeld, false, false},
        LockCase{"CifsOwnRecordLockGivesWayToTheFlock", kCifs, kOurDescription, {}, kFree, false, true},
        LockCase{"CifsOthersFlock", kCifs, kOurDescription, {kOthersFlock}, kHeld, false, false},
        LockCase{"NoLocksKept", kNoLocks, kOurDescription, {}, kFree, false, false},
        LockCase{"RecordLocksOnly", kRecordLocksOnly, kOurDescription, {}, kFree, true, false},
        LockCase{"FlockOnly", kFlockOnly, kOurDescription, {}, kFree, false, true},
        LockCase{"FlockOnlyOthersFlock", kFlockOnly, kOurDescription, {kOthersFlock}, kHeld, false, false}),
    [](const ::testing::TestParamInfo<LockCase>& param_info) { return std::string(param_info.param.name); });

// The first flock request is refused and removes the other holder, so a second one succeeds. On
// kLocal the kinds do not meet, so the record lock must be held at the end too.
TEST(WriterLocksRaceTest, FlockHolderThatLeavesBetweenTheAsksLeavesBothLocksHeld) {
  EmulatedFile file(kLocal, kOurDescription, {kOthersFlock});
  file.flock_holder_leaves_after_one_refusal();
  EXPECT_EQ(lock_for_one_writer(file), FileCondition::kNone);
  EXPECT_TRUE(file.holds(Kind::kRecord));
  EXPECT_TRUE(file.holds(Kind::kFlock));
}

// The real requests on a local file: both locks are held on the writer's
// open file description, each seen by a program that takes its kind.
TEST(DescriptorLockRequestsTest, BothLocksAreSeenFromAnotherOpenOfTheFile) {
  // mkstemp replaces the six X characters in place, so pattern names the real file for the later
  // open and unlink.
  std::string pattern = (std::filesystem::temp_directory_path() / "korvidal-locks-XXXXXX").string();
  int fd = ::mkstemp(pattern.data());
  ASSERT_GE(fd, 0);
  DescriptorLockRequests requests(fd);
  ASSERT_EQ(lock_for_one_writer(requests), FileCondition::kNone);

  // A second open gives a separate open file description, so its flock request can conflict with
  // ours inside one process.
  int other = ::open(pattern.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // A shared request is refused only by an exclusive lock, and LOCK_NB makes it fail at once
  // instead of waiting.
  EXPECT_EQ(::flock(other, LOCK_SH | LOCK_NB), -1) << "no flock lock seen";
  EXPECT_EQ(errno, EWOULDBLOCK);
  // Zeroed, l_len of 0 reaches to the end of the file however long it is, and l_pid is 0 as the
  // open-file-description commands require.
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
#ifdef F_OFD_GETLK
  ASSERT_EQ(::fcntl(other, F_OFD_GETLK, &probe), 0);
#else
  ASSERT_EQ(::fcntl(other, F_GETLK, &probe), 0);
#endif
  // The query overwrites probe with the lock in its way, or sets l_type to F_UNLCK when there is
  // none.
  EXPECT_EQ(probe.l_type, F_WRLCK) << "no fcntl lock seen";

  ::close(fd);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the close gave the file back";
  ::close(other);
  ::unlink(pattern.c_str());
}

}  // namespace
}  // namespace korvidal::host::posix
