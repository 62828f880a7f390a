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

namespace {

// The screen modes the program sets, in the order their bytes go out: for
// each, whether two set-ups differ in it, and the bytes that put the screen
// into it as a set-up has it. A change, a set-up after a stop and the
// put-back all come from this table, so a new mode is a field of
// ScreenModes and a row here.
struct ScreenMode {
  bool (*differs)(const ScreenModes& a, const ScreenModes& b);
  std::string (*bytes_for)(const ScreenModes& modes);
};

constexpr ScreenMode kScreenModes[] = {
    // The scrolling area. A new one moves the cursor home; going back to
    // the terminal's own keeps the cursor where it is.
    {[](const ScreenModes& a, const ScreenModes& b) {
       return a.region_top != b.region_top || a.region_bottom != b.region_bottom;
     },
     [](const ScreenModes& modes) {
       return modes.region_top > 0 ? scroll_region(modes.region_top, modes.region_bottom)
                                   : std::string(kWholeScreenCursorKept);
     }},
    // The colours.
    {[](const ScreenModes& a, const ScreenModes& b) { return a.colours != b.colours; },
     [](const ScreenModes& modes) { return std::string(modes.colours ? console_colours() : kTerminalColours); }},
    // The cursor's visibility.
    {[](const ScreenModes& a, const ScreenModes& b) { return a.cursor_hidden != b.cursor_hidden; },
     [](const ScreenModes& modes) { return std::string(modes.cursor_hidden ? hide_cursor() : kShowCursor); }},
};

}  // namespace

std::string screen_change(const ScreenModes& from, const ScreenModes& to) {
  std::string bytes;
  for (const ScreenMode& mode : kScreenModes) {
    if (mode.differs(from, to)) bytes += mode.bytes_for(to);
  }
  return bytes;
}

// A new scrolling area moves the cursor home, so the set-up saves the
// cursor before it and restores it after; the restore puts back the colours
// too, so the other modes come after it.
std::string screen_set_up(const ScreenModes& modes) {
  ScreenModes region_only{};
  region_only.region_top = modes.region_top;
  region_only.region_bottom = modes.region_bottom;
  std::string bytes;
  if (modes.region_top > 0) bytes = "\0337" + screen_change(ScreenModes{}, region_only) + "\0338";
  return bytes + screen_change(region_only, modes);
}

// Every mode, whether or not the program changed it.
std::string screen_put_back(bool cursor_hidden_at_start) {
  ScreenModes terminals_own{};
  terminals_own.cursor_hidden = cursor_hidden_at_start;
  std::string bytes;
  for (const ScreenMode& mode : kScreenModes) bytes += mode.bytes_for(terminals_own);
  return bytes;
}

}  // namespace korvidal::host::posix::sequences
