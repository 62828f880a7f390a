#include "console/screen_writer.h"

namespace korvidal::console {

ScreenWriter::ScreenWriter(host::Screen& screen) : screen_(screen) {
  host::ScreenGeometry found = screen.geometry();
  width_ = found.width;
  height_ = found.height;
}

// The cursor on the bottom row goes on at the row above it, the area
// scrolled up once before the next line.
void ScreenWriter::continue_from(const host::ScreenGeometry& cursor) {
  row_ = cursor.cursor_row;
  column_ = cursor.cursor_column;
  pending_scroll_ = false;
  if (row_ >= height_) {
    row_ = height_ - 1;
    pending_scroll_ = true;
  }
}

void ScreenWriter::scroll_area() { screen_.scroll_up(1, height_ - 1); }

void ScreenWriter::end_row() {
  column_ = 1;
  if (row_ == height_ - 1) {
    scroll_area();
  } else {
    ++row_;
  }
}

// Something else may have written below the last line meanwhile: the
// lines go on below what it wrote.
void ScreenWriter::show_line(std::string_view text) {
  continue_from(screen_.geometry());
  auto n = static_cast<long>(text.size());
  if (column_ > 1 && n > width_ - (column_ - 1)) end_row();
  if (pending_scroll_) {
    pending_scroll_ = false;
    scroll_area();
  }
  if (!written_) {
    written_ = true;
    screen_.hide_cursor();
  }
  for (char c : text) {
    if (column_ == width_ + 1) end_row();
    screen_.put_char(row_, column_, static_cast<std::uint8_t>(c));
    ++column_;
  }
  end_row();
  screen_.place_cursor(row_, column_);
  screen_.flush();
}

}  // namespace korvidal::console
