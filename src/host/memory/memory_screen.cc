/*
 * Keeps the screen as one string per row and notes what is done to it in an event log, so a test
 * can check both the final picture and the order of requests. Rows and columns count from 1 for
 * callers and from 0 inside cells_. Neighbouring put_char() calls share one event, tracked by the
 * last row and the next column.
 */
#include "host/memory/memory_screen.h"

#include <stdexcept>

namespace korvidal::host::memory {

namespace {

std::string position(int row, int column) { return std::to_string(row) + "," + std::to_string(column); }

}  // namespace

MemoryScreen::MemoryScreen(int width, int height, int cursor_row, int cursor_column)
    : MemoryScreen(std::make_unique<EventLog>(), nullptr, width, height, cursor_row, cursor_column) {}

MemoryScreen::MemoryScreen(EventLog& log, int width, int height, int cursor_row, int cursor_column)
    : MemoryScreen(nullptr, &log, width, height, cursor_row, cursor_column) {}

// Relies on the order in which the members are declared: own_log_ is filled before log_ binds to
// it, and log_ before direct_events_ uses it.
MemoryScreen::MemoryScreen(std::unique_ptr<EventLog> own, EventLog* shared, int width, int height, int cursor_row,
                           int cursor_column)
    : own_log_(std::move(own)),
      log_(shared != nullptr ? *shared : *own_log_),
      direct_events_(log_, "screen: direct "),
      found_{width, height, cursor_row, cursor_column},
      cells_(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), ' ')),
      cursor_row_(cursor_row),
      cursor_column_(cursor_column) {}

// Cells beyond the end of `text` keep what they held, and nothing is logged. A row outside the
// grid throws from at().
void MemoryScreen::set_row(int row, const std::string& text) {
  std::string& cells = cells_.at(static_cast<std::size_t>(row - 1));
  cells.replace(0, text.size(), text);
}

void MemoryScreen::cursor_moved_to(int row, int column) {
  log_.note("screen: cursor moved by others to " + position(row, column));
  cursor_row_ = row;
  cursor_column_ = column;
}

std::string MemoryScreen::row_text(int row) const { return cells_.at(static_cast<std::size_t>(row - 1)); }

void MemoryScreen::put_char(int row, int column, std::uint8_t byte) {
  if (row < 1 || row > found_.height || column < 1 || column > found_.width) {
    throw std::out_of_range("put_char outside the screen");
  }
  cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = static_cast<char>(byte);
  std::string cell(1, static_cast<char>(byte));
  // After 'O' at 3,1 the next column is 2, so 'p' at 3,2 joins the same event. The first put
  // starts a new one, as put_row_ begins at 0, which is no valid row.
  if (row != put_row_ || column != put_next_column_ || !log_.extend(put_event_, cell)) {
    put_event_ = log_.note("screen: put " + position(row, column) + " " + cell);
  }
  put_row_ = row;
  put_next_column_ = column + 1;
}

void MemoryScreen::scroll_up(int top_row, int bottom_row) {
  if (top_row < 1 || bottom_row > found_.height || top_row > bottom_row) {
    throw std::out_of_range("scroll_up outside the screen");
  }
  // Goes from the top down so that each row is copied up before it is overwritten: for rows 2-4, 3
  // goes to 2, 4 to 3, and 4 is blanked.
  for (int row = top_row; row < bottom_row; ++row) {
    cells_[static_cast<std::size_t>(row - 1)] = cells_[static_cast<std::size_t>(row)];
  }
  cells_[static_cast<std::size_t>(bottom_row - 1)] = std::string(static_cast<std::size_t>(found_.width), ' ');
  ++scrolls_;
  log_.note("screen: scroll rows " + std::to_string(top_row) + "-" + std::to_string(bottom_row));
}

void MemoryScreen::hide_cursor() {
  log_.note("screen: hide cursor");
  cursor_hidden_ = true;
}

// Changes the position only; a hidden cursor stays hidden.
void MemoryScreen::place_cursor(int row, int column) {
  log_.note("screen: cursor " + position(row, column));
  cursor_row_ = row;
  cursor_column_ = column;
}

// Leaves the cells and the cursor as they are.
void MemoryScreen::write_direct(std::string_view bytes) {
  direct_output_.append(bytes);
  direct_events_.write(bytes);
}

}  // namespace korvidal::host::memory
