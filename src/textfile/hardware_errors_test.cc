/*
 * Holds hardware_error() to a hand-written table: nine conditions with the error they must become,
 * then seven that must yield nothing, so that a caller falls back on the request's own mapping.
 */
#include "textfile/hardware_errors.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvidal::textfile {

using errors::ErrorCode;
namespace error = errors::error;
namespace {

using host::FileCondition;

TEST(HardwareErrorsTest, EveryHardwareConditionHasItsErrorAndNoOtherConditionHasOne) {
  struct Row {
    FileCondition condition;
    // An empty value is an expectation too: the function must return nothing for that condition.
    std::optional<ErrorCode> error;
  };
  // The rows are the whole coverage, so a condition added to the enum is checked here only once it
  // gets a row.
  const Row rows[] = {
      {FileCondition::kSharingConflict, error::kPermissionDenied},
      {FileCondition::kWriteProtected, error::kPermissionDenied},
      {FileCondition::kUnknownUnit, error::kDeviceUnavailable},
      {FileCondition::kOutOfPaper, error::kOutOfPaper},
      {FileCondition::kWriteFault, error::kDeviceFault},
      {FileCondition::kDriveNotReady, error::kDiskNotReady},
      {FileCondition::kUnknownMedia, error::kDiskMediaError},
      {FileCondition::kDeviceNotReady, error::kDeviceTimeout},
      {FileCondition::kHardwareFault, error::kDeviceIoError},
      // Not hardware conditions: each request's own mapping decides.
      {FileCondition::kNone, std::nullopt},
      {FileCondition::kFileMissing, std::nullopt},
      {FileCondition::kPathMissing, std::nullopt},
      {FileCondition::kAccessRefused, std::nullopt},
      {FileCondition::kNoFreeHandle, std::nullopt},
      {FileCondition::kNoRoom, std::nullopt},
      {FileCondition::kUnknown, std::nullopt},
  };
  for (const Row& row : rows) {
    // One EXPECT serves the whole table, so the trace tells which condition failed; the loop still
    // goes on to the rows after it.
    SCOPED_TRACE(host::condition_name(row.condition));
    EXPECT_EQ(hardware_error(row.condition), row.error);
  }
}

}  // namespace
}  // namespace korvidal::textfile
