/*
 * Compares whole reports byte for byte, so a change to a table text, its spaces or the CR LF pairs
 * shows up here.
 */
#include "errors/error_report.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "errors/message_table.h"

namespace korvidal::errors {
namespace {

TEST(ErrorReportTest, NumberedErrorCarriesModuleAndAddress) {
  EXPECT_EQ(report_bytes(error::kFileNotFound, 0x0A1F, 0x0047),
            "\r\nFile not found in module KORVIDAL at address 0A1F:0047\r\n");
}

TEST(ErrorReportTest, NumberWithoutATextOfItsOwnIsUnprintable) {
  // None of these has an entry in class 0x10, so message_text() falls back to entry 255. Several,
  // such as 6, 63 and 69, sit between numbers that do have one.
  for (int number : {1, 2, 6, 13, 50, 63, 69, 77, 200, 254}) {
    auto code = static_cast<ErrorCode>(number);
    SCOPED_TRACE(code);
    EXPECT_EQ(report_bytes(code, 0x1A2B, 0x0047),
              "\r\nUnprintable error in module KORVIDAL at address 1A2B:0047\r\n");
  }
}

TEST(ErrorReportTest, AddressIsTwoGroupsOfFourUpperCaseHexDigits) {
  struct Row {
    std::uint16_t base;
    std::uint16_t location;
    const char* address;
  };
  // 0x000A needs padding with zeros, and 0xBEEF needs upper-case letters.
  const std::vector<Row> rows = {
      {0x0000, 0x0000, "0000:0000"}, {0xFFFF, 0xFFFF, "FFFF:FFFF"}, {0xBEEF, 0x0121, "BEEF:0121"},
      {0x000A, 0xA000, "000A:A000"}, {0x1234, 0xCDEF, "1234:CDEF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(report_bytes(error::kDiskFull, row.base, row.location),
              "\r\nDisk full in module KORVIDAL at address " + std::string(row.address) + "\r\n");
  }
}

TEST(ErrorReportTest, ExitPromptText) {
  // This text is no part of report_bytes(); code 0x8007 finds it as class 0x80, number 7.
  EXPECT_EQ(message_text(piece::kHitAnyKey), "Hit any key to return to system");
}

}  // namespace
}  // namespace korvidal::errors
