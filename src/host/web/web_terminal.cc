#include "host/web/web_terminal.h"

#include <algorithm>
#include <chrono>

#include "host/web/code_page_437.h"
#include "host/web/dom_keys.h"

namespace korvidal::host::web {
namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += '\n';
    out += code_page_437::shown_as_utf8(line);
  }
  return out;
}

// `line` without the line end it comes with.
std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

std::size_t PageKeyRecords::records_queued() { return page_.keys_queued(); }

bool PageKeyRecords::read_record(keys::InputRecord& record) {
  KeyEvent event = page_.next_key();
  record.key = record_fields(event.event());
  record.raw = {};
  record.read_at = std::chrono::steady_clock::now();
  return true;
}

bool PageKeyRecords::type_into(const std::vector<keys::InputRecord>& records) {
  static_cast<void>(records);
  return true;
}

ScreenGeometry WebTerminal::geometry() {
  return ScreenGeometry{ScreenCells::kWidth, ScreenCells::kHeight, cells_.cursor_row(), cells_.cursor_column()};
}

void WebTerminal::write_direct(std::string_view bytes) {
  cells_.write_direct(bytes);
  draw();
}

void WebTerminal::draw() {
  std::string rows;
  rows.reserve(static_cast<std::size_t>(ScreenCells::kHeight * (ScreenCells::kWidth + 1)));
  for (int row = 1; row <= ScreenCells::kHeight; ++row) {
    if (row > 1) rows += '\n';
    rows += code_page_437::shown_as_utf8(cells_.row_text(row));
  }
  page_.draw(rows, cells_.cursor_row(), std::min(cells_.cursor_column(), ScreenCells::kWidth),
             cells_.cursor_visible(), joined(cells_.take_new_lines()));
}

bool WebTerminal::wait_for_key_press() {
  draw();
  page_.set_waiting(true);
  keys_.wait_for_key_press();
  page_.set_waiting(false);
  return true;
}

void WebTerminal::wait_and_discard_one_key() {
  draw();
  page_.set_waiting(true);
  keys_.wait_and_discard_one_key();
  page_.set_waiting(false);
}

void WebTerminal::show_notice(std::string_view line) { page_.show_notice(without_line_end(line)); }

void WebTerminal::put_back() {
  if (put_back_) return;
  put_back_ = true;
  keys_.hand_back();
  page_.discard_keys();
  cells_.show_cursor();
  draw();
}

}  // namespace korvidal::host::web
