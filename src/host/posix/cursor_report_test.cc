/*
 * Runs find_cursor_report() over a table of inputs, with and without a complete answer among the
 * keys, and compares the whole result, offset and length included.
 */
#include "host/posix/cursor_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvidal::host::posix {
namespace {

struct ReportCase {
  const char* name;
  std::string input;
  std::optional<CursorReport> report;
};

// In AfterAnArrowKey the search fails at offset 0, where A stands instead of a digit, and succeeds
// at 3; ESC [12;40R is 8 bytes long.
const std::vector<ReportCase> kCases = {
    {"AnswerAlone", "\x1b[25;1R", CursorReport{0, 7, 25, 1}},
    {"AfterTypedKeys", "ab\x1b[3;17R", CursorReport{2, 7, 3, 17}},
    {"AfterAnArrowKey", "\x1b[A\x1b[12;40R", CursorReport{3, 8, 12, 40}},
    {"KeysAfterTheAnswer", "\x1b[1;1Rxy", CursorReport{0, 6, 1, 1}},
    {"NotYetComplete", "\x1b[25;1", std::nullopt},
    {"FunctionKeyIsNoAnswer", "\x1b[15~", std::nullopt},
    {"OnlyKeys", "x\r", std::nullopt},
};

// Test names and failure messages show the case by its name.
void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class CursorReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(CursorReportTest, FindsTheAnswerAmongKeys) {
  const ReportCase& c = GetParam();
  std::vector<std::uint8_t> bytes(c.input.begin(), c.input.end());
  EXPECT_EQ(find_cursor_report(bytes), c.report);
}

// These become part of the test names, so they have to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Inputs, CursorReportTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReportCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace korvidal::host::posix
