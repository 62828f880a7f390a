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

// Asks where the cursor is, then the device attributes, whose answer tells
// that the cursor's has come or will not.
std::string_view cursor_requests();

// How the program has set the screen up. Each field is one mode, with its
// row in the table of modes in terminal_sequences.cc, from which every
// change, set-up and put-back is made.
struct ScreenModes {
  int region_top = 0;  // 0: the terminal's own scrolling area
  int region_bottom = 0;
  bool colours = false;
  bool cursor_hidden = false;
  friend bool operator==(const ScreenModes&, const ScreenModes&) = default;
};

// From the screen set up as `from` to the screen set up as `to`: the
// scrolling area, then the colours, then the cursor's visibility, each
// only when it changes. A new scrolling area moves the cursor home; going
// back to the terminal's own keeps the cursor where it is.
std::string screen_change(const ScreenModes& from, const ScreenModes& to);

// The screen as `modes` says, from the terminal's own set-up: what the
// screen needs again after it was put back while the program was stopped.
// The cursor stays where it is (the shell may have moved it meanwhile).
std::string screen_set_up(const ScreenModes& modes);

// The screen back as the terminal had it, whatever the program set up:
// scrolling over the whole screen, the terminal's own colours, the cursor
// where it is and shown, or hidden when it was hidden at start-up.
std::string screen_put_back(bool cursor_hidden_at_start);

}  // namespace korvidal::host::posix::sequences
