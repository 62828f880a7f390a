// The page's text screen and keyboard as the PC's: the screen is drawn from
// ScreenCells into the page, the keys are the page's key events as records
// of a Windows console, so that the console's key rules (the record decoder
// and its key buffer) decide what each one means, as on the Windows host.
#pragma once

#include <memory>

#include "host/keyboard.h"
#include "host/keys/console_key_buffer.h"
#include "host/screen.h"
#include "host/terminal_session.h"
#include "host/web/page_console.h"
#include "host/web/screen_cells.h"

namespace korvidal::host::web {

// The page's key events, as console input records.
class PageKeyRecords final : public keys::ConsoleRecordSource {
 public:
  explicit PageKeyRecords(PageConsole& page) : page_(page) {}

  std::size_t records_queued() override;
  // Waits, the page staying live, until a key event comes; a page's keys
  // never go away.
  bool read_record(keys::InputRecord& record) override;
  // Nothing runs after the program on the page to take keys left over:
  // they are dropped, and the next run starts with none.
  bool type_into(const std::vector<keys::InputRecord>& records) override;

 private:
  PageConsole& page_;
};

class WebTerminal final : public Screen, public Keyboard, public TerminalSession {
 public:
  // `cells` outlives the run: the next run finds the screen and the cursor
  // as this one left them.
  WebTerminal(ScreenCells& cells, PageConsole& page)
      : cells_(cells), page_(page), records_(page), keys_(records_) {}

  // ---- TerminalSession ----
  void start() override {}
  // The cursor shows again; the keys typed ahead and not read are dropped.
  void put_back() override;
  // hold_own_window: the page stays after the program; nothing to hold.

  // ---- Screen ----
  bool screen_addressable() override { return true; }
  ScreenGeometry geometry() override;
  void put_char(int row, int column, std::uint8_t byte) override { cells_.put(row, column, byte); }
  void scroll_up(int top_row, int bottom_row) override { cells_.scroll_up(top_row, bottom_row); }
  void hide_cursor() override { cells_.hide_cursor(); }
  void place_cursor(int row, int column) override { cells_.place_cursor(row, column); }
  void flush() override { draw(); }
  void write_direct(std::string_view bytes) override;

  // ---- Keyboard ----
  bool keyboard_present() override { return true; }
  bool wait_for_key_press() override;
  std::optional<KeyEntry> take_key() override { return keys_.take_key(); }
  bool enhanced_keyboard() override { return true; }
  void discard_typed_ahead() override { keys_.discard_typed_ahead(); }
  void wait_and_discard_one_key() override;
  void show_notice(std::string_view line) override;

  // Draws the screen into the page, with the lines finished since the last
  // draw for its screen reader.
  void draw();

 private:
  ScreenCells& cells_;
  PageConsole& page_;
  PageKeyRecords records_;
  keys::ConsoleKeyBuffer keys_;
  bool put_back_ = false;
};

}  // namespace korvidal::host::web
