/*
 * Pins one complete report, with its zero-padded address and the CR LF at both ends.
 */
#include "frame/error_report.h"

#include <gtest/gtest.h>

namespace korvidal::frame {
namespace {

TEST(ErrorReportTest, NumberedErrorCarriesModuleAndAddress) {
  EXPECT_EQ(report_bytes(error::kFileNotFound, 0x0A1F, 0x0047),
            "\r\nFile not found in module KORVIDAL at address 0A1F:0047\r\n");
}

}  // namespace
}  // namespace korvidal::frame
