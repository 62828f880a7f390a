#include "host/web/web_terminal.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvidal::host::web {
namespace {

// A page whose key events are given beforehand; it notes each draw (the
// cursor, and whether the first row is shown as written) and each change
// of the waiting state.
class ScriptedPage final : public PageConsole {
 public:
  void draw(std::string_view rows, int cursor_row, int cursor_column, bool cursor_visible,
            std::string_view new_lines) override {
    std::string event = "draw " + std::to_string(cursor_row) + "," + std::to_string(cursor_column);
    if (!cursor_visible) event += " hidden";
    if (!new_lines.empty()) event += " [" + std::string(new_lines) + "]";
    events.push_back(event);
    last_rows = rows;
  }
  void set_waiting(bool waiting) override { events.push_back(waiting ? "waiting" : "running"); }
  void show_notice(std::string_view line) override { events.push_back("notice " + std::string(line)); }
  std::size_t keys_queued() override { return queued.size(); }
  KeyEvent next_key() override {
    if (queued.empty()) {
      if (keys.empty()) throw std::logic_error("the program waits for a key the script does not give");
      queued.push_back(keys.front());
      keys.pop_front();
    }
    KeyEvent next = queued.front();
    queued.pop_front();
    return next;
  }
  void discard_keys() override { queued.clear(); }

  std::deque<KeyEvent> queued;  // typed before the wait
  std::deque<KeyEvent> keys;    // typed during the waits, one at a time
  std::vector<std::string> events;
  std::string last_rows;
};

KeyEvent down(const char* code, const char* key, std::uint16_t key_code, std::uint32_t modifiers = 0) {
  return KeyEvent{true, key_code, modifiers, code, key};
}

KeyEvent up(const char* code, const char* key, std::uint16_t key_code) {
  return KeyEvent{false, key_code, 0, code, key};
}

TEST(WebTerminalTest, TheKeyWaitDrawsFirstAndShowsTheWaitWhileItLasts) {
  ScreenCells cells;
  ScriptedPage page;
  page.keys = {down("KeyC", "c", 67)};
  WebTerminal terminal(cells, page);
  terminal.hide_cursor();
  terminal.put_char(1, 1, 'A');
  terminal.place_cursor(2, 1);
  EXPECT_TRUE(terminal.wait_for_key_press());
  EXPECT_EQ(page.events, (std::vector<std::string>{"draw 2,1 hidden [A]", "waiting", "running"}));
  EXPECT_EQ(page.last_rows.substr(0, 2), "A ");
  EXPECT_EQ(terminal.take_key(), (KeyEntry{'c', 46}));
}

// The keys that end each wait, as the console's rule has them: a
// modifier alone ends the key prompt's wait but makes no entry; the exit
// prompt's wait lets modifiers and lock keys alone pass.
TEST(WebTerminalTest, ModifiersAloneEndTheKeyWaitButNotTheExitPromptsWait) {
  ScreenCells cells;
  ScriptedPage page;
  page.keys = {down("ShiftLeft", "Shift", 16, modifier::kShift),
               down("ControlLeft", "Control", 17, modifier::kCtrl), down("CapsLock", "CapsLock", 20),
               up("ControlLeft", "Control", 17), down("Enter", "Enter", 13)};
  WebTerminal terminal(cells, page);
  terminal.wait_for_key_press();
  EXPECT_EQ(page.keys.size(), 4u);
  EXPECT_EQ(terminal.take_key(), std::nullopt);
  terminal.discard_typed_ahead();
  terminal.wait_and_discard_one_key();
  EXPECT_TRUE(page.keys.empty());
}

TEST(WebTerminalTest, AHeldKeyRepeats) {
  ScreenCells cells;
  ScriptedPage page;
  page.queued = {down("KeyA", "a", 65), down("KeyA", "a", 65)};
  WebTerminal terminal(cells, page);
  EXPECT_EQ(terminal.take_key(), (KeyEntry{'a', 30}));
  EXPECT_EQ(terminal.take_key(), (KeyEntry{'a', 30}));
  EXPECT_EQ(terminal.take_key(), std::nullopt);
}

TEST(WebTerminalTest, ThePutBackShowsTheCursorWhereOutputStoppedAndDropsTheKeysLeft) {
  ScreenCells cells;
  ScriptedPage page;
  WebTerminal terminal(cells, page);
  terminal.hide_cursor();
  terminal.write_direct("report\r\n");
  page.queued = {down("KeyA", "a", 65)};
  terminal.put_back();
  terminal.put_back();
  EXPECT_EQ(page.events, (std::vector<std::string>{"draw 2,1 hidden [report]", "draw 2,1"}));
  EXPECT_TRUE(page.queued.empty());
  EXPECT_TRUE(cells.cursor_visible());
  // The cells stay for the next run, which carries on from the cursor.
  WebTerminal next(cells, page);
  EXPECT_EQ(next.geometry().cursor_row, 2);
  EXPECT_EQ(next.geometry().cursor_column, 1);
}

}  // namespace
}  // namespace korvidal::host::web
