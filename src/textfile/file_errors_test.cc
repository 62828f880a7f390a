#include "textfile/file_errors.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvidal::textfile {
namespace {

using host::FileCondition;

// Which error each hardware condition gives is shown once, in the reports
// of the whole program (app/file_error_reports_test.cc). Here: the rule
// that this table serves, the same error for a hardware condition whatever
// the request, before the request's own mapping.
TEST(HardwareErrorsTest, AHardwareConditionGivesItsErrorWhateverTheRequest) {
  const FileRequest requests[] = {FileRequest::kOpenDefinitions, FileRequest::kOpenNames,
                                  FileRequest::kCreateNames, FileRequest::kReopenNames, FileRequest::kTransfer};
  int hardware = 0;
  for (int value = static_cast<int>(FileCondition::kNone); value <= static_cast<int>(FileCondition::kUnknown);
       ++value) {
    auto condition = static_cast<FileCondition>(value);
    SCOPED_TRACE(host::condition_name(condition));
    std::optional<errors::ErrorCode> error = hardware_error(condition);
    if (!error) continue;
    ++hardware;
    for (FileRequest request : requests) EXPECT_EQ(file_error(request, condition), *error);
  }
  // The conditions a PC reports through its critical-error handler.
  EXPECT_EQ(hardware, 9);
}

TEST(HardwareErrorsTest, OtherConditionsAreLeftToTheRequest) {
  for (FileCondition condition : {FileCondition::kNone, FileCondition::kFileMissing, FileCondition::kPathMissing,
                                  FileCondition::kAccessRefused, FileCondition::kNoFreeHandle,
                                  FileCondition::kNoRoom, FileCondition::kUnknown}) {
    SCOPED_TRACE(host::condition_name(condition));
    EXPECT_EQ(hardware_error(condition), std::nullopt);
  }
}

}  // namespace
}  // namespace korvidal::textfile
