#include "host/posix/terminal_sequences.h"

namespace korvidal::host::posix::sequences {

std::string cursor_position(int row, int column) {
  return "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string scroll_region(int top_row, int bottom_row) {
  return "\033[" + std::to_string(top_row) + ";" + std::to_string(bottom_row) + "r";
}

std::string_view console_colours() { return "\033[0;37;40m"; }

std::string_view hide_cursor() { return "\033[?25l"; }

std::string_view index() { return "\033D"; }

std::string_view start_up_requests() { return "\033[6n\033[?25$p\033[c"; }

std::string screen_set_up(const ScreenModes& modes) {
  std::string bytes;
  if (modes.region_top > 0) bytes += scroll_region(modes.region_top, modes.region_bottom);
  if (modes.colours) bytes += console_colours();
  if (modes.cursor_hidden) bytes += hide_cursor();
  return bytes;
}

// Setting the scrolling area homes the cursor, so the cursor is saved
// before and restored after it.
std::string_view whole_screen() { return "\0337\033[r\0338\033[0m"; }

std::string screen_put_back(bool cursor_hidden_at_start) {
  return std::string(whole_screen()) + (cursor_hidden_at_start ? "\033[?25l" : "\033[?25h");
}

}  // namespace korvidal::host::posix::sequences
