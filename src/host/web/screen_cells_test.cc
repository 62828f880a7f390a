/*
 * Checks the screen by writing to it and reading back its rows, its cursor and its finished lines.
 * Single cells and scrolls are tested through put and scroll_up, console output through a table of
 * byte strings, and the finished lines through repeated calls of take_new_lines. Each test or
 * table row starts with a fresh screen.
 */
#include "host/web/screen_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvidal::host::web {
namespace {

// Fills up to the 80 bytes that row_text returns; `text` must not be longer, or the unsigned
// subtraction wraps.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

TEST(ScreenCellsTest, StartsBlankWithTheCursorShownTopLeft) {
  ScreenCells cells;
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(cells.row_text(row), padded(""));
  EXPECT_EQ(cells.cursor_row(), 1);
  EXPECT_EQ(cells.cursor_column(), 1);
  EXPECT_TRUE(cells.cursor_visible());
}

TEST(ScreenCellsTest, ScrollMovesOnlyTheRowsOfItsBlock) {
  ScreenCells cells;
  // Gives each row its own letter, A in row 1 to Y in row 25, so that a moved row can be told
  // afterwards.
  for (int row = 1; row <= 25; ++row) cells.put(row, 1, static_cast<std::uint8_t>('A' + row - 1));
  cells.scroll_up(1, 24);
  EXPECT_EQ(cells.row_text(1), padded("B"));
  EXPECT_EQ(cells.row_text(23), padded("X"));
  EXPECT_EQ(cells.row_text(24), padded(""));
  EXPECT_EQ(cells.row_text(25), padded("Y"));
}

TEST(ScreenCellsTest, CellsOutsideTheScreenAreIgnored) {
  ScreenCells cells;
  cells.put(0, 1, 'a');
  cells.put(26, 1, 'a');
  cells.put(1, 81, 'a');
  cells.put(1, 0, 'a');
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(cells.row_text(row), padded(""));
}

struct DirectCase {
  const char* what;
  int start_row;
  int start_column;
  std::string bytes;
  std::vector<std::pair<int, std::string>> rows;  // row, its text
  int cursor_row;
  int cursor_column;
};

// Only the rows listed are compared. In the TAB case blanks fill columns 3 to 8, T lands in column
// 9 and the cursor ends at 10.
const DirectCase kDirectCases[] = {
    {"CR LF begins the next row", 1, 1, "AB\r\nC", {{1, "AB"}, {2, "C"}}, 2, 2},
    {"LF alone keeps the column", 1, 1, "AB\nC", {{1, "AB"}, {2, "  C"}}, 2, 4},
    {"a full row wraps", 1, 1, std::string(80, 'x') + "y", {{1, std::string(80, 'x')}, {2, "y"}}, 2, 2},
    {"after a full row the next byte takes the last column", 1, 81, "z", {{1, std::string(79, ' ') + "z"}}, 2, 1},
    {"TAB goes to the next multiple of eight", 1, 3, "\tT", {{1, "        T"}}, 1, 10},
    {"BS goes one column back", 1, 1, "AB\bC", {{1, "AC"}}, 1, 3},
    {"BS stops at the first column", 1, 1, "\bA", {{1, "A"}}, 1, 2},
    {"BEL is silent", 1, 1, "A\aB", {{1, "AB"}}, 1, 3},
    {"LF on the bottom row scrolls the whole screen", 25, 1, "last\r\nnew", {{24, "last"}, {25, "new"}}, 25, 4},
};

TEST(ScreenCellsTest, DirectOutputGoesOnAsAConsoleWrites) {
  for (const DirectCase& c : kDirectCases) {
    SCOPED_TRACE(c.what);
    ScreenCells cells;
    // A start column of 81 is kept here and pulled back to 80 by write_direct, so "z" fills the
    // last cell and wraps to row 2.
    cells.place_cursor(c.start_row, c.start_column);
    cells.write_direct(c.bytes);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(cells.row_text(row), padded(text)) << "row " << row;
    EXPECT_EQ(cells.cursor_row(), c.cursor_row);
    EXPECT_EQ(cells.cursor_column(), c.cursor_column);
  }
}

TEST(ScreenCellsTest, NewLinesComeOnceInTheOrderWrittenAndScrolledOffRowsCount) {
  ScreenCells cells;
  cells.write_direct("first\r\n");
  for (int row = 2; row <= 25; ++row) cells.write_direct("line " + std::to_string(row) + "\r\n");
  // The last CR LF scrolled "first" off the top.
  std::vector<std::string> lines = cells.take_new_lines();
  // One line from the scroll and 24 still on the screen; the new bottom row is blank and adds
  // none.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines.front(), "first");
  EXPECT_EQ(lines[1], "line 2");
  EXPECT_EQ(lines.back(), "line 25");
  EXPECT_TRUE(cells.take_new_lines().empty());
  cells.put(3, 1, 'Z');
  EXPECT_EQ(cells.take_new_lines(), std::vector<std::string>{"Zine 4"});
}

TEST(ScreenCellsTest, BlankRowsAreNoLines) {
  ScreenCells cells;
  // The three blanks mark row 3 as written, but nothing is left of it once they are trimmed.
  cells.write_direct("\r\n\r\n   \r\nx");
  EXPECT_EQ(cells.take_new_lines(), std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace korvidal::host::web
