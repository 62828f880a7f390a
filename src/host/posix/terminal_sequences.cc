#include "host/posix/terminal_sequences.h"

namespace korvidal::host::posix::sequences {
namespace {

// Setting the scrolling area homes the cursor, so the cursor is saved
// before and restored after it.
constexpr std::string_view kWholeScreenCursorKept = "\0337\033[r\0338";
constexpr std::string_view kTerminalColours = "\033[0m";
constexpr std::string_view kShowCursor = "\033[?25h";

}  // namespace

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

std::string_view cursor_requests() { return "\033[6n\033[c"; }

std::string screen_change(const ScreenModes& from, const ScreenModes& to) {
  std::string bytes;
  if (to.region_top != from.region_top || to.region_bottom != from.region_bottom) {
    if (to.region_top > 0) {
      bytes += scroll_region(to.region_top, to.region_bottom);
    } else {
      bytes += kWholeScreenCursorKept;
    }
  }
  if (to.colours != from.colours) bytes += to.colours ? console_colours() : kTerminalColours;
  if (to.cursor_hidden != from.cursor_hidden) bytes += to.cursor_hidden ? hide_cursor() : kShowCursor;
  return bytes;
}

// Saving and restoring the cursor restores the colours too, so they come
// after.
std::string screen_set_up(const ScreenModes& modes) {
  ScreenModes region_only{modes.region_top, modes.region_bottom, false, false};
  std::string bytes;
  if (modes.region_top > 0) bytes = "\0337" + screen_change(ScreenModes{}, region_only) + "\0338";
  return bytes + screen_change(region_only, modes);
}

std::string screen_put_back(bool cursor_hidden_at_start) {
  std::string bytes(kWholeScreenCursorKept);
  bytes += kTerminalColours;
  bytes += cursor_hidden_at_start ? hide_cursor() : kShowCursor;
  return bytes;
}

}  // namespace korvidal::host::posix::sequences
