// Message lines on the text screen: the cursor model of the PC screen. A
// text that does not fit into the rest of the cursor's row starts on the
// next row; a text wraps at the right edge; only rows 1 to H-1 scroll (the
// bottom row is never moved or written); and a program that starts with the
// cursor on the bottom row scrolls once before its first line. Each line
// goes on from where the screen's cursor is, by the same rules: where the
// last line left it, or where something else that wrote to the screen
// meanwhile did.
#pragma once

#include <string_view>

#include "host/screen.h"

namespace korvidal::console {

class ScreenWriter {
 public:
  // Takes the size from the screen as it was found at start-up. The screen
  // must be at least 2 rows high.
  explicit ScreenWriter(host::Screen& screen);

  void show_line(std::string_view text);

 private:
  void continue_from(const host::ScreenGeometry& cursor);
  void end_row();
  void scroll_area();

  host::Screen& screen_;
  int width_;
  int height_;
  int row_ = 0;
  int column_ = 0;  // width_ + 1: the row is full
  bool pending_scroll_ = false;
  bool written_ = false;
};

}  // namespace korvidal::console
