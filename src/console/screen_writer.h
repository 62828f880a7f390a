// Message lines on the text screen: the cursor model of the PC screen. A
// text that does not fit into the rest of the cursor's row starts on the
// next row; a text wraps at the right edge; only rows 1 to H-1 scroll (the
// bottom row is never moved or written); and a program that starts with the
// cursor on the bottom row scrolls once before its first line. Where other
// programs have written to the screen meanwhile, the next line goes on
// from the cursor they left, by the same rules.
#pragma once

#include <string_view>

#include "host/screen.h"

namespace korvidal::console {

class ScreenWriter {
 public:
  // Takes size and cursor from the screen as it was found at start-up.
  // The screen must be at least 2 rows high.
  explicit ScreenWriter(host::Screen& screen);

  void show_line(std::string_view text);

 private:
  void continue_from(const host::ScreenGeometry& cursor);
  void end_row();
  void scroll_area();

  host::Screen& screen_;
  int width_;
  int height_;
  int row_;
  int column_;  // width_ + 1: the row is full
  bool pending_scroll_ = false;
  bool written_ = false;
};

}  // namespace korvidal::console
