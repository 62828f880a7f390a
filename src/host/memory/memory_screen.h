// A screen for tests: a grid of characters with a cursor. What the program
// asked of it goes into the log: "screen: put 3,1 Opening DEFS.CON..." for
// the cells written one after another on a row, "screen: direct ..." for
// the system's own console output, "screen: hide cursor", and so on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/memory/event_log.h"
#include "host/screen.h"

namespace korvidal::host::memory {

class MemoryScreen : public Screen {
 public:
  // A screen of `width` by `height` blank cells with the cursor at row,
  // column; with a log of its own, or writing to the host's log.
  explicit MemoryScreen(int width = 80, int height = 25, int cursor_row = 1, int cursor_column = 1);
  explicit MemoryScreen(EventLog& log, int width = 80, int height = 25, int cursor_row = 1, int cursor_column = 1);

  // ---- setting up ----
  bool addressable = true;
  void set_row(int row, const std::string& text);
  // Another program (the shell, while this one is stopped) leaves the
  // cursor at this row, column before the next line.
  void cursor_moved_to(int row, int column);

  // ---- looking ----
  std::string row_text(int row) const;  // the row's cells, trailing blanks kept
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  bool cursor_hidden() const { return cursor_hidden_; }
  int scrolls() const { return scrolls_; }
  // What write_direct() received, in order.
  const std::string& direct_output() const { return direct_output_; }

  // ---- Screen ----
  bool screen_addressable() override { return addressable; }
  ScreenGeometry geometry() override { return {found_.width, found_.height, cursor_row_, cursor_column_}; }
  void put_char(int row, int column, std::uint8_t byte) override;
  void scroll_up(int top_row, int bottom_row) override;
  void hide_cursor() override;
  void place_cursor(int row, int column) override;
  void flush() override {}
  void write_direct(std::string_view bytes) override;

 private:
  // Writes to `shared`, or to `own` when there is no shared log.
  MemoryScreen(std::unique_ptr<EventLog> own, EventLog* shared, int width, int height, int cursor_row,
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
  int scrolls_ = 0;
  std::string direct_output_;
};

}  // namespace korvidal::host::memory
