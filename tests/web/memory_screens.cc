// Runs the program on the in-memory host with the console as standard input
// and output, and prints the 80 x 25 screen as it stands at each wait for a
// key and at the end of each run: what the web page's screen must show at
// the same moments. The browser tests compare the two.
//
//     korvidal_memory_screens KEY DEFS_FILE [KEY DEFS_FILE...]
//
// Each pair is one run, in a folder that holds only DEFS.CON with the bytes
// of DEFS_FILE; KEY is the key pressed at the prompt as "CHARACTER,SCAN"
// (decimal; "0,0" for Shift alone). The runs share one screen, which starts
// empty with the cursor at the top left, so that a later run carries on from
// where the one before left the cursor. The output is one JSON object a
// run, on a line of its own:
//
//     {"screens": ["25 rows of 80 joined by \n", ...], "exit_code": N}
//
// The exit prompt takes whatever key comes, so it needs none here.
// A report on the screen goes through write_direct(), which the in-memory
// screen only records; here it is also drawn into the cells as the system's
// console output is: at the cursor, a carriage return back to column 1, a
// line feed down one row, a full row going on at the next one, and the
// whole screen scrolled once the cursor passes the bottom row.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/testing/memory_program.h"
#include "host/keyboard.h"
#include "host/screen.h"

namespace {

using korvidal::host::KeyEntry;
using korvidal::host::memory::MemoryTerminal;

constexpr int kWidth = 80;
constexpr int kHeight = 25;

std::string screen_text(const MemoryTerminal& terminal) {
  std::string text;
  for (int row = 1; row <= kHeight; ++row) {
    if (row > 1) text += '\n';
    text += terminal.row_text(row);
  }
  return text;
}

// The memory terminal's screen, with the console output drawn into it.
class DrawnScreen final : public korvidal::host::Screen {
 public:
  explicit DrawnScreen(MemoryTerminal& terminal) : terminal_(terminal) {}

  bool screen_addressable() override { return terminal_.screen_addressable(); }
  korvidal::host::ScreenGeometry geometry() override { return terminal_.geometry(); }
  void put_char(int row, int column, std::uint8_t byte) override { terminal_.put_char(row, column, byte); }
  void scroll_up(int top_row, int bottom_row) override { terminal_.scroll_up(top_row, bottom_row); }
  void hide_cursor() override { terminal_.hide_cursor(); }
  void place_cursor(int row, int column) override { terminal_.place_cursor(row, column); }
  void flush() override { terminal_.flush(); }

  void write_direct(std::string_view bytes) override {
    terminal_.write_direct(bytes);
    int row = terminal_.cursor_row();
    int column = terminal_.cursor_column();
    for (char c : bytes) {
      if (c == '\r') {
        column = 1;
      } else if (c == '\n') {
        row = next_row(row);
      } else {
        if (column > kWidth) {
          column = 1;
          row = next_row(row);
        }
        std::string cells = terminal_.row_text(row);
        cells[static_cast<std::size_t>(column - 1)] = c;
        terminal_.set_row(row, cells);
        ++column;
      }
    }
    terminal_.cursor_moved_to(row, column);
  }

 private:
  int next_row(int row) {
    if (row < kHeight) return row + 1;
    terminal_.scroll_up(1, kHeight);
    return kHeight;
  }

  MemoryTerminal& terminal_;
};

// The memory terminal's keyboard, which notes the screen at every wait
// before the wait begins.
class SteppedKeyboard final : public korvidal::host::Keyboard {
 public:
  SteppedKeyboard(MemoryTerminal& terminal, std::vector<std::string>& screens)
      : terminal_(terminal), screens_(screens) {}

  bool keyboard_present() override { return terminal_.keyboard_present(); }
  bool wait_for_key_press() override {
    screens_.push_back(screen_text(terminal_));
    return terminal_.wait_for_key_press();
  }
  std::optional<KeyEntry> take_key() override { return terminal_.take_key(); }
  bool enhanced_keyboard() override { return terminal_.enhanced_keyboard(); }
  void discard_typed_ahead() override { terminal_.discard_typed_ahead(); }
  void wait_and_discard_one_key() override {
    screens_.push_back(screen_text(terminal_));
    terminal_.wait_and_discard_one_key();
  }
  void show_notice(std::string_view line) override { terminal_.show_notice(line); }

 private:
  MemoryTerminal& terminal_;
  std::vector<std::string>& screens_;
};

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool parse_key(const std::string& text, KeyEntry& key) {
  unsigned character = 0;
  unsigned scan = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%u,%u%c", &character, &scan, &end) != 2 || character > 255 || scan > 255)
    return false;
  key = KeyEntry{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::cerr << "usage: korvidal_memory_screens KEY DEFS_FILE [KEY DEFS_FILE...]\n";
    return 2;
  }
  korvidal::app::testing::MemoryProgram program;
  program.use_console(KeyEntry{});
  program.terminal.keys_during_wait.clear();
  DrawnScreen screen(program.terminal);
  for (int i = 1; i < argc; i += 2) {
    KeyEntry key;
    if (!parse_key(argv[i], key)) {
      std::cerr << "korvidal_memory_screens: not a key: " << argv[i] << "\n";
      return 2;
    }
    std::ifstream file(argv[i + 1], std::ios::binary);
    if (!file) {
      std::cerr << "korvidal_memory_screens: cannot read " << argv[i + 1] << "\n";
      return 2;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    std::string defs = bytes.str();
    program.files.remove_file("NAMES.H");
    program.files.remove_file("DEFS.CON");
    program.files.add_file("DEFS.CON", defs);
    program.terminal.keys_during_wait.assign({key});
    std::vector<std::string> screens;
    SteppedKeyboard keyboard(program.terminal, screens);
    korvidal::host::Host host{program.files, program.standard, screen, keyboard, program.terminal, program.system};
    int exit_code = korvidal::app::run_program(host);
    screens.push_back(screen_text(program.terminal));
    std::cout << "{\"screens\": [";
    for (std::size_t s = 0; s < screens.size(); ++s) std::cout << (s ? ", " : "") << json_string(screens[s]);
    std::cout << "], \"exit_code\": " << exit_code << "}\n";
  }
  return 0;
}
