// A terminal for tests: a grid of characters with a cursor, and a queue of
// key entries. What the program asked of it is kept in the host's log:
// "screen: put 3,1 Opening DEFS.CON..." for the cells written one after
// another on a row, "screen: direct ..." for the system's own console
// output, "keyboard: wait", and so on.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/memory/event_log.h"
#include "host/terminal.h"

namespace korvidal::host::memory {

class MemoryTerminal final : public Terminal {
 public:
  // A screen of `width` by `height` blank cells with the cursor at row,
  // column; alone, with a log of its own, or writing to the host's log.
  explicit MemoryTerminal(int width = 80, int height = 25, int cursor_row = 1, int cursor_column = 1);
  explicit MemoryTerminal(EventLog& log, int width = 80, int height = 25, int cursor_row = 1,
                          int cursor_column = 1);

  // ---- setting up ----
  bool addressable = true;
  bool keyboard = true;
  bool enhanced = false;
  std::deque<KeyEntry> pending_keys;  // the key buffer
  // Keys that go down during the next wait (they join the buffer then);
  // an entry with scan code 0 and character 0 stands for a modifier key
  // alone, which ends the wait but makes no entry.
  std::deque<KeyEntry> keys_during_wait;
  // The keyboard goes away during the next wait instead.
  bool hang_up_at_wait = false;
  void set_row(int row, const std::string& text);

  // ---- looking ----
  std::string row_text(int row) const;  // the row's cells, trailing blanks kept
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  bool cursor_hidden() const { return cursor_hidden_; }
  bool put_back_done() const { return put_back_; }
  int waits() const { return waits_; }
  int scrolls() const { return scrolls_; }
  int discards() const { return discards_; }
  // What write_direct() received, in order.
  const std::string& direct_output() const { return direct_output_; }

  // ---- Terminal ----
  void start() override { log_.note("terminal: start"); }
  bool screen_addressable() override { return addressable; }
  ScreenGeometry geometry() override { return found_; }
  void put_char(int row, int column, std::uint8_t byte) override;
  void scroll_up(int top_row, int bottom_row) override;
  void hide_cursor() override;
  void place_cursor(int row, int column) override;
  void flush() override {}
  void write_direct(std::string_view bytes) override;
  bool keyboard_present() override { return keyboard; }
  bool wait_for_key_press() override;
  std::optional<KeyEntry> take_key() override;
  bool enhanced_keyboard() override { return enhanced; }
  void discard_typed_ahead() override;
  void wait_and_discard_one_key() override;
  void put_back() override;

 private:
  // Writes to `shared`, or to `own` when there is no shared log.
  MemoryTerminal(std::unique_ptr<EventLog> own, EventLog* shared, int width, int height, int cursor_row,
                 int cursor_column);

  std::unique_ptr<EventLog> own_log_;
  EventLog& log_;
  JoinedOutput direct_events_;
  // The cells written one after another: the event that holds them and
  // where the next one would go.
  std::size_t put_event_ = EventLog::kNoEvent;
  int put_row_ = 0;
  int put_next_column_ = 0;
  ScreenGeometry found_;
  std::vector<std::string> cells_;
  int cursor_row_;
  int cursor_column_;
  bool cursor_hidden_ = false;
  bool put_back_ = false;
  int waits_ = 0;
  int scrolls_ = 0;
  int discards_ = 0;
  std::string direct_output_;
};

}  // namespace korvidal::host::memory
