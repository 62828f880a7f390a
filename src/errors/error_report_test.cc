#include "errors/error_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/message_table.h"

namespace korvidal::errors {
namespace {

TEST(ExitCodeTest, NumberedErrorsGiveTheirNumberTheOthers255) {
  EXPECT_EQ(exit_code_after(0), 0);
  // Every numbered error fits in a byte, so the exit code is its number.
  for (ErrorCode number = 1; number <= 255; ++number) EXPECT_EQ(exit_code_after(number), number);
  for (ErrorCode code : {error::kRequiresDos210, error::kDosMemoryArenaError, error::kFarHeapCorrupt,
                         error::kFloatingPointNotLoaded}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(exit_code_after(code), 255);
  }
}

TEST(ErrorReportTest, NumberedErrorCarriesModuleAndAddress) {
  EXPECT_EQ(report_bytes(error::kFileNotFound, 0x0A1F, 0x0047),
            "\r\nFile not found in module KORVIDAL at address 0A1F:0047\r\n");
}

TEST(ErrorReportTest, EveryErrorTheProgramCanMeetHasItsOwnText) {
  struct Row {
    ErrorCode code;
    const char* text;
  };
  const std::vector<Row> rows = {
      {5, "Illegal function call"},   {7, "Out of memory"},
      {14, "Out of string space"},    {24, "Device timeout"},
      {25, "Device fault"},           {27, "Out of paper"},
      {52, "Bad file name or number"}, {53, "File not found"},
      {54, "Bad file mode"},          {55, "File already open"},
      {57, "Device I/O error"},       {61, "Disk full"},
      {62, "Input past end of file"}, {64, "Bad file name"},
      {67, "Too many files"},         {68, "Device unavailable"},
      {70, "Permission denied"},      {71, "Disk not ready"},
      {72, "Disk-media error"},       {75, "Path/File access error"},
      {76, "Path not found"},         {255, "Unprintable error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(report_bytes(row.code, 0x1A2B, 0x00A3),
              "\r\n" + std::string(row.text) + " in module KORVIDAL at address 1A2B:00A3\r\n");
  }
}

TEST(ErrorReportTest, NumberWithoutATextOfItsOwnIsUnprintable) {
  for (int number : {1, 2, 6, 13, 50, 63, 69, 77, 200, 254}) {
    auto code = static_cast<ErrorCode>(number);
    SCOPED_TRACE(code);
    EXPECT_EQ(report_bytes(code, 0x1A2B, 0x0047), "\r\nUnprintable error in module KORVIDAL at address 1A2B:0047\r\n");
  }
}

TEST(ErrorReportTest, AddressIsTwoGroupsOfFourUpperCaseHexDigits) {
  struct Row {
    std::uint16_t base;
    std::uint16_t location;
    const char* address;
  };
  const std::vector<Row> rows = {
      {0x0000, 0x0000, "0000:0000"},
      {0xFFFF, 0xFFFF, "FFFF:FFFF"},
      {0xBEEF, 0x0121, "BEEF:0121"},
      {0x000A, 0xA000, "000A:A000"},
      {0x1234, 0xCDEF, "1234:CDEF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(report_bytes(error::kDiskFull, row.base, row.location),
              "\r\nDisk full in module KORVIDAL at address " + std::string(row.address) + "\r\n");
  }
}

TEST(ErrorReportTest, StartUpFailuresHaveTheShortForm) {
  struct Row {
    ErrorCode code;
    const char* bytes;
  };
  const std::vector<Row> rows = {
      {error::kRequiresDos210, "\r\nRequires DOS 2.10 or later\r\n"},
      {error::kDosMemoryArenaError, "\r\nDOS memory-arena error\r\n"},
      {error::kFarHeapCorrupt, "\r\nFar heap corrupt\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(report_bytes(row.code, 0x1A2B, 0x0047), row.bytes);
  }
}

TEST(ErrorReportTest, LowLevelFaultHasAFormOfItsOwn) {
  EXPECT_EQ(low_level_fault_bytes(error::kFloatingPointNotLoaded),
            "\r\nrun-time error R6002\r\n- floating point not loaded\r\n");
}

TEST(ErrorReportTest, ExitPromptText) {
  EXPECT_EQ(message_text(piece::kHitAnyKey), "Hit any key to return to system");
}

}  // namespace
}  // namespace korvidal::errors
