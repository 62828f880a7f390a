// The page's 80 x 25 text screen as cells of bytes, every one light grey on
// black: what the program's screen writes leave on it, where its cursor is
// and whether it shows, and the lines finished since the page last drew it,
// for a screen reader. The page draws it; it outlives a run, so that the
// next run carries on from where the last one left the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvidal::host::web {

class ScreenCells {
 public:
  static constexpr int kWidth = 80;
  static constexpr int kHeight = 25;

  // A blank screen with the cursor shown at row 1, column 1.
  ScreenCells();

  // Rows and columns count from 1; a cell outside the screen is ignored.
  void put(int row, int column, std::uint8_t byte);

  // Rows top+1..bottom move up by one and row `bottom` becomes blank; the
  // rows outside top..bottom stay.
  void scroll_up(int top_row, int bottom_row);

  // Column kWidth + 1 (after a full row) is kept for geometry, but output
  // goes on in the last column, as on a console.
  void place_cursor(int row, int column);
  void hide_cursor() { cursor_visible_ = false; }
  void show_cursor() { cursor_visible_ = true; }

  // Writes `bytes` at the cursor as a console's own output does: CR goes to
  // the first column, LF to the next row, BS one column back, TAB to the
  // next multiple of eight, BEL is silent, and every other byte is a cell.
  // Past the last column the output wraps; past the bottom row the whole
  // screen scrolls.
  void write_direct(std::string_view bytes);

  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  bool cursor_visible() const { return cursor_visible_; }

  // All cells, row by row.
  std::span<const std::uint8_t> cells() const { return cells_; }
  std::string row_text(int row) const;

  // The rows written since the last call, oldest first, each without its
  // trailing blanks; blank rows are left out. A row that scrolled off the
  // top counts from the moment it left.
  std::vector<std::string> take_new_lines();

 private:
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>((row - 1) * kWidth + (column - 1));
  }
  void touch(int row) { touched_[static_cast<std::size_t>(row - 1)] = true; }
  void line_feed();
  void finish_row(int row);

  std::array<std::uint8_t, kWidth * kHeight> cells_{};
  std::array<bool, kHeight> touched_{};
  std::vector<std::string> finished_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = true;
};

}  // namespace korvidal::host::web
