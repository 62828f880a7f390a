/*
 * Keeps the screen's bytes in one array and marks the rows that were written. Direct output goes
 * byte by byte through put and line_feed, and a line feed on the bottom row goes through
 * scroll_up. A marked row becomes a finished line when a scroll drops it or when take_new_lines
 * collects it, and either one clears its mark.
 */
#include "host/web/screen_cells.h"

#include <algorithm>
#include <utility>

namespace korvidal::host::web {
namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr int kTabStop = 8;

// For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so all of it is
// erased.
std::string without_trailing_blanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

ScreenCells::ScreenCells() { cells_.fill(kBlank); }

void ScreenCells::put(int row, int column, std::uint8_t byte) {
  if (row < 1 || row > kHeight || column < 1 || column > kWidth) return;
  cells_[index(row, column)] = byte;
  touch(row);
}

void ScreenCells::finish_row(int row) {
  std::size_t at = static_cast<std::size_t>(row - 1);
  if (!touched_[at]) return;
  touched_[at] = false;
  std::string text = without_trailing_blanks(row_text(row));
  if (!text.empty()) finished_.push_back(std::move(text));
}

void ScreenCells::scroll_up(int top_row, int bottom_row) {
  top_row = std::max(top_row, 1);
  bottom_row = std::min(bottom_row, kHeight);
  if (top_row > bottom_row) return;
  // Must come before the copy, which overwrites the top row's cells.
  finish_row(top_row);
  auto first = cells_.begin() + static_cast<std::ptrdiff_t>(index(top_row, 1));
  auto last = cells_.begin() + static_cast<std::ptrdiff_t>(index(bottom_row, 1));
  std::copy(first + kWidth, last + kWidth, first);
  std::fill(last, last + kWidth, kBlank);
  // The marks move with their rows, in ascending order so that each is read before it is
  // overwritten.
  for (int row = top_row; row < bottom_row; ++row) {
    touched_[static_cast<std::size_t>(row - 1)] = touched_[static_cast<std::size_t>(row)];
  }
  touched_[static_cast<std::size_t>(bottom_row - 1)] = false;
}

void ScreenCells::place_cursor(int row, int column) {
  cursor_row_ = std::clamp(row, 1, kHeight);
  cursor_column_ = std::clamp(column, 1, kWidth + 1);
}

void ScreenCells::line_feed() {
  if (cursor_row_ < kHeight) {
    ++cursor_row_;
  } else {
    scroll_up(1, kHeight);
  }
}

void ScreenCells::write_direct(std::string_view bytes) {
  cursor_column_ = std::min(cursor_column_, kWidth);
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    switch (byte) {
      case '\r': cursor_column_ = 1; break;
      case '\n': line_feed(); break;
      case '\b': cursor_column_ = std::max(cursor_column_ - 1, 1); break;
      case '\a': break;
      case '\t': {
        // From column 3 this is (2 / 8 + 1) * 8 + 1 = 9; from column 80 it is 81, which wraps
        // below.
        int stop = std::min(((cursor_column_ - 1) / kTabStop + 1) * kTabStop + 1, kWidth + 1);
        while (cursor_column_ < stop) put(cursor_row_, cursor_column_++, kBlank);
        break;
      }
      default: put(cursor_row_, cursor_column_++, byte); break;
    }
    // Wraps as soon as column 80 is filled, so output never leaves the cursor at column 81.
    if (cursor_column_ > kWidth) {
      cursor_column_ = 1;
      line_feed();
    }
  }
}

std::string ScreenCells::row_text(int row) const {
  auto first = cells_.begin() + static_cast<std::ptrdiff_t>(index(row, 1));
  return std::string(first, first + kWidth);
}

std::vector<std::string> ScreenCells::take_new_lines() {
  // Rows that scrolled off are already in finished_, so those still on the screen follow them.
  for (int row = 1; row <= kHeight; ++row) finish_row(row);
  return std::exchange(finished_, {});
}

}  // namespace korvidal::host::web
