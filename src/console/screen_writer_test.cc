#include "console/screen_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/memory/memory_screen.h"

namespace korvidal::console {
namespace {

// A 20 by 5 screen: rows 1 to 4 scroll, row 5 is the bottom row.
constexpr int kWidth = 20;
constexpr int kHeight = 5;

struct ScreenCase {
  const char* name;
  int cursor_row;
  int cursor_column;
  std::vector<std::string> screen_before;  // rows from the top; missing rows are blank
  std::vector<std::string> lines;          // shown one after the other
  std::vector<std::string> screen_after;   // trailing blanks left out
  int final_row;
  int final_column;
  int scrolls;
};

const std::string k20 = "abcdefghijklmnopqrst";  // exactly one row

// clang-format off
const std::vector<ScreenCase> kCases = {
    {"FirstLineAtTopLeft", 1, 1, {}, {"hello"}, {"hello", "", "", "", ""}, 2, 1, 0},
    {"FitsIntoTheRestOfTheRow", 2, 4, {"", "abc"}, {"hello"}, {"", "abchello", "", "", ""}, 3, 1, 0},
    {"FitsExactlyIntoTheRestOfTheRow", 2, 16, {"", "123456789012345"}, {"hello"},
     {"", "123456789012345hello", "", "", ""}, 3, 1, 0},
    {"TooLongForTheRestGoesToTheNextRow", 2, 17, {"", "1234567890123456"}, {"hello"},
     {"", "1234567890123456", "hello", "", ""}, 4, 1, 0},
    {"LineOfExactlyWidthBytesTakesOneRow", 1, 1, {}, {k20, "next"}, {k20, "next", "", "", ""}, 3, 1, 0},
    {"LineLongerThanWidthWraps", 1, 1, {}, {k20 + "uvw"}, {k20, "uvw", "", "", ""}, 3, 1, 0},
    {"EmptyTextGivesAnEmptyLine", 1, 1, {}, {"a", "", "b"}, {"a", "", "b", "", ""}, 4, 1, 0},
    {"LastRowOfTheAreaScrollsAtItsEnd", 4, 1, {"r1", "r2", "r3", "", "bottom"}, {"T"},
     {"r2", "r3", "T", "", "bottom"}, 4, 1, 1},
    {"EmptyTextOnTheLastAreaRowScrolls", 4, 1, {"r1", "r2", "r3", "r4", "bottom"}, {""},
     {"r2", "r3", "r4", "", "bottom"}, 4, 1, 1},
    {"BottomRowCursorScrollsBeforeTheFirstLine", 5, 1, {"r1", "r2", "r3", "r4", "bottom"}, {"T"},
     {"r3", "r4", "T", "", "bottom"}, 4, 1, 2},
    {"BottomRowCursorKeepsItsColumn", 5, 4, {"r1", "r2", "r3", "r4", "abc"}, {"T"},
     {"r3", "r4", "   T", "", "abc"}, 4, 1, 2},
    {"BottomRowCursorAndTooLongEndsTheRowFirst", 5, 18, {"r1", "r2", "r3", "r4", "12345678901234567"}, {"hello"},
     {"r4", "", "hello", "", "12345678901234567"}, 4, 1, 3},
    {"ManyLinesNeverTouchTheBottomRow", 1, 1, {"", "", "", "", "bottom"}, {"1", "2", "3", "4", "5", "6"},
     {"4", "5", "6", "", "bottom"}, 4, 1, 3},
    {"WrapOnTheLastAreaRowScrolls", 4, 1, {"r1", "r2", "r3", "", "bottom"}, {k20 + "uv"},
     {"r3", k20, "uv", "", "bottom"}, 4, 1, 2},
};
// clang-format on

std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// Test names and failure messages show the case by its name.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

class ScreenWriterTest : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenWriterTest, ShowsLinesWhereTheCursorRulesPutThem) {
  const ScreenCase& c = GetParam();
  host::memory::MemoryScreen screen(kWidth, kHeight, c.cursor_row, c.cursor_column);
  for (std::size_t i = 0; i < c.screen_before.size(); ++i)
    screen.set_row(static_cast<int>(i) + 1, c.screen_before[i]);

  ScreenWriter writer(screen);
  for (const std::string& line : c.lines) writer.show_line(line);

  std::vector<std::string> rows;
  for (int row = 1; row <= kHeight; ++row) rows.push_back(trimmed(screen.row_text(row)));
  EXPECT_EQ(rows, c.screen_after);
  EXPECT_EQ(screen.cursor_row(), c.final_row);
  EXPECT_EQ(screen.cursor_column(), c.final_column);
  EXPECT_EQ(screen.scrolls(), c.scrolls);
  EXPECT_TRUE(screen.cursor_hidden());
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenWriterTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScreenCase>& param_info) {
                           return param_info.param.name;
                         });

TEST(ScreenWriterCursorTest, CursorStaysVisibleUntilTheFirstLine) {
  host::memory::MemoryScreen screen(kWidth, kHeight, 5, 1);
  ScreenWriter writer(screen);
  EXPECT_FALSE(screen.cursor_hidden());
  EXPECT_EQ(screen.scrolls(), 0);  // the pending scroll waits for the first line
  EXPECT_EQ(trimmed(screen.row_text(4)), "");
}

// The shell wrote while the program was stopped and left its cursor
// elsewhere: the next line goes on from there, by the same rules as at
// start-up, and what the shell wrote stays.
TEST(ScreenWriterCursorTest, LinesGoOnBelowWhatOthersWroteMeanwhile) {
  struct Case {
    const char* what;
    int row, column;                        // where the shell left the cursor
    std::vector<std::string> screen_after;  // trailing blanks left out
    int scrolls;
  };
  const Case cases[] = {
      {"below the shell's lines", 3, 1, {"one", "$ fg", "two", "", "bottom"}, 0},
      {"after the shell's text on its row", 2, 5, {"one", "$ fgtwo", "", "", "bottom"}, 0},
      {"on the bottom row the area scrolls first", 5, 1, {"", "", "two", "", "bottom"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::memory::MemoryScreen screen(kWidth, kHeight, 1, 1);
    screen.set_row(kHeight, "bottom");
    ScreenWriter writer(screen);
    writer.show_line("one");
    screen.set_row(2, "$ fg");
    screen.cursor_moved_to(c.row, c.column);
    writer.show_line("two");
    std::vector<std::string> rows;
    for (int row = 1; row <= kHeight; ++row) rows.push_back(trimmed(screen.row_text(row)));
    EXPECT_EQ(rows, c.screen_after);
    EXPECT_EQ(screen.scrolls(), c.scrolls);
  }
}

}  // namespace
}  // namespace korvidal::console
