// A terminal for tests: a grid of characters with a cursor, and a queue of
// key entries. It records what the program asked of it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "host/terminal.h"

namespace korvidal::host::memory {

class MemoryTerminal final : public Terminal {
 public:
  // A screen of `width` by `height` blank cells with the cursor at row, column.
  MemoryTerminal(int width = 80, int height = 25, int cursor_row = 1, int cursor_column = 1);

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
  void start() override {}
  bool screen_addressable() override { return addressable; }
  ScreenGeometry geometry() override { return found_; }
  void put_char(int row, int column, std::uint8_t byte) override;
  void scroll_up(int top_row, int bottom_row) override;
  void hide_cursor() override { cursor_hidden_ = true; }
  void place_cursor(int row, int column) override;
  void flush() override {}
  void write_direct(std::string_view bytes) override { direct_output_.append(bytes); }
  bool keyboard_present() override { return keyboard; }
  bool wait_for_key_press() override;
  std::optional<KeyEntry> take_key() override;
  bool enhanced_keyboard() override { return enhanced; }
  void discard_typed_ahead() override;
  void wait_and_discard_one_key() override;
  void put_back() override;

 private:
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
