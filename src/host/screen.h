// The screen of the interactive terminal as a PC-style text screen: cells
// addressed by row and column (1-based), all written in light grey on
// black, a scroll of a block of rows, and a hidden cursor; beside it the
// system's own console output at the terminal's cursor.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvidal::host {

struct ScreenGeometry {
  int width = 80;
  int height = 25;
  int cursor_row = 1;     // 1..height
  int cursor_column = 1;  // 1..width
};

class Screen {
 public:
  virtual ~Screen() = default;

  // False when the screen takes no control sequences (no screen at all, or a
  // terminal type that knows none): lines then go out as plain bytes.
  virtual bool screen_addressable() = 0;

  // The size as found when the terminal was started, and where the cursor
  // is now: as found at start-up, then where place_cursor() last put it,
  // unless something else has moved it since.
  virtual ScreenGeometry geometry() = 0;

  // Puts `byte` in light grey on black at row, column.
  virtual void put_char(int row, int column, std::uint8_t byte) = 0;

  // Moves rows top+1..bottom up by one; row `bottom` becomes blank in light
  // grey on black; the rows outside top..bottom do not move.
  virtual void scroll_up(int top_row, int bottom_row) = 0;

  virtual void hide_cursor() = 0;

  // Moves the visible cursor to row, column.
  virtual void place_cursor(int row, int column) = 0;

  // Every byte asked for so far is on the terminal when this returns.
  virtual void flush() = 0;

  // Writes `bytes` as the system's own console output does, not as a cell
  // of the screen above: at the terminal's cursor, scrolling the whole
  // screen when it reaches the bottom. The error reports and the exit prompt
  // go this way on an addressable screen.
  virtual void write_direct(std::string_view bytes) = 0;
};

}  // namespace korvidal::host
