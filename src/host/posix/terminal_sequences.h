// The control sequences the POSIX terminal writes, as plain functions of
// what they ask for. They are those of the VT100 and its successors, which
// every terminal the program meets understands.
#pragma once

#include <string>
#include <string_view>

namespace korvidal::host::posix::sequences {

// Moves the cursor to row, column (from 1).
std::string cursor_position(int row, int column);

// Makes rows top..bottom the scrolling area; the cursor goes home.
std::string scroll_region(int top_row, int bottom_row);

// Light grey on black.
std::string_view console_colours();

std::string_view hide_cursor();

// Down a row; at the bottom of the scrolling area the area scrolls up.
std::string_view index();

// Asks where the cursor is, whether it is shown, and the device
// attributes, in this order; the answers come as input, in the same order
// (see terminal_answers.h).
std::string_view start_up_requests();

// How the program has set the screen up: what it needs again after the
// screen was put back while the program was stopped.
struct ScreenModes {
  int region_top = 0;  // 0: the terminal's own scrolling area
  int region_bottom = 0;
  bool colours = false;
  bool cursor_hidden = false;
};

// The screen as `modes` says; the cursor may move home.
std::string screen_set_up(const ScreenModes& modes);

// Before output that is not a cell of the screen (the system's own console
// output): scrolling over the whole screen and the terminal's own colours;
// the cursor stays where it is.
std::string_view whole_screen();

// The screen back as the terminal had it: whole_screen(), and the cursor
// shown, or hidden when it was hidden at start-up.
std::string screen_put_back(bool cursor_hidden_at_start);

}  // namespace korvidal::host::posix::sequences
