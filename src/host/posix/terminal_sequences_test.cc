#include "host/posix/terminal_sequences.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvidal::host::posix::sequences {
namespace {

// A VT100-like terminal, just as far as the program's sequences go: the
// scrolling area, the colours, the cursor's visibility and place, and the
// saved cursor. It reads ESC [ params intermediates final, and ESC with
// one byte; anything else, or a sequence it does not know, is a fault.
struct ModelTerminal {
  static constexpr int kRows = 25;
  int region_top = 1;
  int region_bottom = kRows;
  bool console_colours = false;  // light grey on black rather than the terminal's own
  bool cursor_visible = true;
  int row = 1;
  int column = 1;
  int saved_row = 1;
  int saved_column = 1;
  std::vector<std::string> faults;

  bool whole_screen() const { return region_top == 1 && region_bottom == kRows; }

  void feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] != '\033' || i + 1 >= bytes.size()) {
        faults.push_back("stray byte at " + std::to_string(i));
        return;
      }
      if (bytes[i + 1] != '[') {
        escape(bytes[i + 1]);
        i += 2;
        continue;
      }
      std::size_t end = i + 2;
      while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) ++end;
      std::string parameters = bytes.substr(i + 2, end - i - 2);
      std::size_t intermediates_start = end;
      while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2F) ++end;
      std::string intermediates = bytes.substr(intermediates_start, end - intermediates_start);
      if (end >= bytes.size() || bytes[end] < 0x40 || bytes[end] > 0x7E) {
        faults.push_back("unfinished control sequence at " + std::to_string(i));
        return;
      }
      control(parameters, intermediates, bytes[end]);
      i = end + 1;
    }
  }

  void escape(char final_byte) {
    if (final_byte == '7') {
      saved_row = row;
      saved_column = column;
    } else if (final_byte == '8') {
      row = saved_row;
      column = saved_column;
    } else if (final_byte == 'D') {
      if (row != region_bottom) ++row;
    } else {
      faults.push_back(std::string("unknown ESC ") + final_byte);
    }
  }

  static std::vector<int> numbers(const std::string& parameters) {
    std::vector<int> result;
    std::string current;
    for (char c : parameters + ";") {
      if (c == ';') {
        result.push_back(current.empty() ? 0 : std::stoi(current));
        current.clear();
      } else {
        current += c;
      }
    }
    return result;
  }

  void control(const std::string& parameters, const std::string& intermediates, char final_byte) {
    std::string key = intermediates + final_byte;
    if (key == "H") {
      std::vector<int> p = numbers(parameters);
      row = p.at(0);
      column = p.size() > 1 ? p[1] : 1;
    } else if (key == "r") {
      std::vector<int> p = numbers(parameters);
      region_top = parameters.empty() ? 1 : p.at(0);
      region_bottom = parameters.empty() ? kRows : p.at(1);
      row = column = 1;
    } else if (key == "m") {
      for (int code : numbers(parameters)) {
        if (code == 0)
          console_colours = false;
        else if (code == 37 || code == 40)
          console_colours = true;
        else
          faults.push_back("unknown colour " + std::to_string(code));
      }
    } else if (parameters == "?25" && (key == "h" || key == "l")) {
      cursor_visible = key == "h";
    } else if ((parameters == "6" && key == "n") || (parameters == "?25" && key == "$p") ||
               (parameters.empty() && key == "c")) {
      // a request: the answer comes as input
    } else {
      faults.push_back("unknown sequence " + parameters + key);
    }
  }
};

std::vector<ScreenModes> every_screen_modes() {
  std::vector<ScreenModes> all;
  for (auto [top, bottom] : {std::pair{0, 0}, std::pair{1, 24}, std::pair{1, 7}}) {
    for (bool colours : {false, true}) {
      for (bool hidden : {false, true}) all.push_back({top, bottom, colours, hidden});
    }
  }
  return all;
}

// The model terminal as `modes` say the program has set it up.
bool model_is(const ModelTerminal& terminal, const ScreenModes& modes) {
  bool region = modes.region_top == 0
                    ? terminal.whole_screen()
                    : terminal.region_top == modes.region_top && terminal.region_bottom == modes.region_bottom;
  return region && terminal.console_colours == modes.colours && terminal.cursor_visible == !modes.cursor_hidden;
}

TEST(TerminalSequencesTest, EveryRequestIsAWellFormedSequenceTheTerminalKnows) {
  std::vector<std::string> all = {cursor_position(1, 1),
                                  cursor_position(24, 80),
                                  scroll_region(1, 24),
                                  std::string(console_colours()),
                                  std::string(hide_cursor()),
                                  std::string(index()),
                                  std::string(start_up_requests()),
                                  std::string(cursor_requests()),
                                  screen_put_back(false),
                                  screen_put_back(true)};
  for (const ScreenModes& from : every_screen_modes()) {
    all.push_back(screen_set_up(from));
    for (const ScreenModes& to : every_screen_modes()) all.push_back(screen_change(from, to));
  }
  for (const std::string& bytes : all) {
    ModelTerminal terminal;
    terminal.feed(bytes);
    EXPECT_EQ(terminal.faults, std::vector<std::string>{}) << testing::PrintToString(bytes);
  }
}

TEST(TerminalSequencesTest, TheNumbersOfAPlaceAndOfAScrollingArea) {
  EXPECT_EQ(cursor_position(24, 80), "\x1b[24;80H");
  EXPECT_EQ(scroll_region(1, 24), "\x1b[1;24r");
  ModelTerminal terminal;
  terminal.feed(scroll_region(3, 17) + cursor_position(12, 45));
  EXPECT_EQ(terminal.region_top, 3);
  EXPECT_EQ(terminal.region_bottom, 17);
  EXPECT_EQ(terminal.row, 12);
  EXPECT_EQ(terminal.column, 45);
}

// The bytes themselves, in the order the modes go out: the scrolling area,
// the colours, the cursor's visibility.
TEST(TerminalSequencesTest, TheBytesOfEachModeInTheirOrder) {
  EXPECT_EQ(screen_set_up({}), "");
  EXPECT_EQ(screen_set_up({1, 24, true, true}),
            "\x1b"
            "7\x1b[1;24r\x1b"
            "8\x1b[0;37;40m\x1b[?25l");
  EXPECT_EQ(screen_change({1, 24, true, true}, {0, 0, false, true}),
            "\x1b"
            "7\x1b[r\x1b"
            "8\x1b[0m");
  EXPECT_EQ(screen_change({0, 0, true, false}, {1, 7, true, true}), "\x1b[1;7r\x1b[?25l");
  EXPECT_EQ(screen_put_back(false),
            "\x1b"
            "7\x1b[r\x1b"
            "8\x1b[0m\x1b[?25h");
  EXPECT_EQ(screen_put_back(true),
            "\x1b"
            "7\x1b[r\x1b"
            "8\x1b[0m\x1b[?25l");
}

// From any set-up to any other; a new scrolling area homes the cursor, and
// only a return to the terminal's own area keeps it in place.
TEST(TerminalSequencesTest, AChangeLeadsFromEachSetUpToEachOther) {
  for (const ScreenModes& from : every_screen_modes()) {
    for (const ScreenModes& to : every_screen_modes()) {
      SCOPED_TRACE(testing::PrintToString(screen_change(from, to)));
      ModelTerminal terminal;
      terminal.feed(screen_set_up(from) + cursor_position(9, 30));
      ASSERT_TRUE(model_is(terminal, from));
      terminal.feed(screen_change(from, to));
      EXPECT_TRUE(model_is(terminal, to));
      bool new_area =
          to.region_top > 0 && (to.region_top != from.region_top || to.region_bottom != from.region_bottom);
      EXPECT_EQ(terminal.row, new_area ? 1 : 9);
      EXPECT_EQ(terminal.column, new_area ? 1 : 30);
    }
  }
  EXPECT_EQ(screen_change({1, 24, true, true}, {1, 24, true, true}), "");
}

// After a stop the shell has had the screen: the set-up made again leaves
// the cursor where the shell left it, for the lines to go on from there.
TEST(TerminalSequencesTest, ASetUpKeepsTheCursorWhereItIs) {
  for (const ScreenModes& modes : every_screen_modes()) {
    SCOPED_TRACE(testing::PrintToString(screen_set_up(modes)));
    ModelTerminal terminal;
    terminal.feed(cursor_position(9, 30) + screen_set_up(modes));
    EXPECT_TRUE(model_is(terminal, modes));
    EXPECT_EQ(terminal.row, 9);
    EXPECT_EQ(terminal.column, 30);
  }
}

// Whatever the program set up, the put-back leaves the terminal as it was
// found: its own scrolling area and colours, the cursor where the output
// left it and shown, or hidden when it was hidden at start-up.
TEST(TerminalSequencesTest, PutBackUndoesEverySetUp) {
  for (bool hidden_at_start : {false, true}) {
    for (const ScreenModes& modes : every_screen_modes()) {
      SCOPED_TRACE(testing::PrintToString(screen_set_up(modes)));
      ModelTerminal terminal;
      terminal.cursor_visible = !hidden_at_start;
      terminal.feed(screen_set_up(modes) + cursor_position(6, 11));
      terminal.feed(screen_put_back(hidden_at_start));
      EXPECT_TRUE(terminal.whole_screen());
      EXPECT_FALSE(terminal.console_colours);
      EXPECT_EQ(terminal.cursor_visible, !hidden_at_start);
      EXPECT_EQ(terminal.row, 6);
      EXPECT_EQ(terminal.column, 11);
    }
  }
}

}  // namespace
}  // namespace korvidal::host::posix::sequences
