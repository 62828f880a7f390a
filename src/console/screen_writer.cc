#include "console/screen_writer.h"

namespace korvidal::console {

ScreenWriter::ScreenWriter(host::Screen& screen) : screen_(screen) {
  host::ScreenGeometry found = screen.geometry();
  width_ = found.width;
  height_ = found.height;
  row_ = found.cursor_row;
  column_ = found.cursor_column;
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

void ScreenWriter::show_line(std::string_view text) {
  auto n = static_cast<long>(text.size());
  if (column_ > 1 && n > width_ - (column_ - 1)) end_row();
  if (!written_) {
    written_ = true;
    if (pending_scroll_) {
      pending_scroll_ = false;
      scroll_area();
    }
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
