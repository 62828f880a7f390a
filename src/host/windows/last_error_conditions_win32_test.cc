/*
 * Runs the last-error table through known values and compares the outcome with a list kept apart
 * from the switch, so a case moved to another group there shows up here. One test feeds the rows
 * straight to the conversion; the other goes through the thread's own last-error value.
 */
#include "host/windows/last_error_conditions.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace korvidal::host::windows {
namespace {

struct Row {
  DWORD last_error;
  FileCondition condition;
};

// The values a file request can meet, with the condition each must give;
// the run-time error of each condition is decided outside the host.
const Row kRows[] = {
    {ERROR_SHARING_VIOLATION, FileCondition::kSharingConflict},
    {ERROR_LOCK_VIOLATION, FileCondition::kSharingConflict},
    {ERROR_WRITE_PROTECT, FileCondition::kWriteProtected},
    {ERROR_NOT_READY, FileCondition::kDriveNotReady},
    {ERROR_BAD_UNIT, FileCondition::kUnknownUnit},
    {ERROR_OUT_OF_PAPER, FileCondition::kOutOfPaper},
    {ERROR_WRITE_FAULT, FileCondition::kWriteFault},
    {ERROR_CRC, FileCondition::kHardwareFault},
    {ERROR_SECTOR_NOT_FOUND, FileCondition::kHardwareFault},
    {ERROR_READ_FAULT, FileCondition::kHardwareFault},
    {ERROR_GEN_FAILURE, FileCondition::kHardwareFault},
    {ERROR_NOT_DOS_DISK, FileCondition::kUnknownMedia},
    {ERROR_DISK_FULL, FileCondition::kNoRoom},
    {ERROR_HANDLE_DISK_FULL, FileCondition::kNoRoom},
    {ERROR_CANNOT_MAKE, FileCondition::kNoRoom},
    {ERROR_PATH_NOT_FOUND, FileCondition::kPathMissing},
    {ERROR_INVALID_DRIVE, FileCondition::kPathMissing},
    {ERROR_FILE_NOT_FOUND, FileCondition::kFileMissing},
    {ERROR_TOO_MANY_OPEN_FILES, FileCondition::kNoFreeHandle},
    {ERROR_ACCESS_DENIED, FileCondition::kAccessRefused},
    {ERROR_INVALID_FUNCTION, FileCondition::kUnknown},
    {ERROR_NOT_ENOUGH_MEMORY, FileCondition::kUnknown},
};

// The last two rows have no case of their own and reach the default branch, which pins that an
// unlisted value gives kUnknown and not a near match.
TEST(LastErrorConditionsTest, EachValueGivesItsCondition) {
  for (const Row& row : kRows) {
    // A mismatch prints both condition names, and the number added below tells which row failed.
    EXPECT_EQ(condition_name(condition_from_last_error(row.last_error)), condition_name(row.condition))
        << "last error " << row.last_error;
  }
}

TEST(LastErrorConditionsTest, TheLastErrorOfThisThreadIsRead) {
  // Nothing may come between the two calls: another system call could replace the thread's
  // last-error value.
  SetLastError(ERROR_SHARING_VIOLATION);
  EXPECT_EQ(last_condition(), FileCondition::kSharingConflict);
}

}  // namespace
}  // namespace korvidal::host::windows
