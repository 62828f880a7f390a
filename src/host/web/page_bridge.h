// The calls the web host makes into the page that holds it (its JavaScript,
// given to the module as `page`): drawing the screen, the key events, the
// files, the notices under the screen and a pause. The only place where the
// host's C++ meets JavaScript. A call that the page answers later (a key
// still to come, a folder's file) suspends the program until the answer is
// there, and the page stays live meanwhile.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/web/dom_keys.h"
#include "host/web/page_files.h"

namespace korvidal::host::web::page {

// ---- screen ----
// The 25 rows of the screen as text (UTF-8, joined by line feeds), the
// cursor, and the lines finished since the last draw (joined by line
// feeds), which the page announces.
void draw(std::string_view rows, int cursor_row, int cursor_column, bool cursor_visible,
          std::string_view new_lines);
// Whether the program now waits for a key.
void set_waiting(bool waiting);
// A line of the program's standard error, without its line end.
void show_notice(std::string_view line);
void pause(int milliseconds);

// ---- keys ----
// A key event with its texts kept in the object.
struct KeyEvent {
  bool down = false;
  std::uint16_t key_code = 0;
  std::uint32_t modifiers = 0;
  std::string code;
  std::string key;
  DomKeyEvent event() const { return DomKeyEvent{down, key_code, modifiers, code, key}; }
};
// Key events the page holds for the program, ready without waiting.
std::size_t keys_queued();
// The next key event, waiting for one.
KeyEvent next_key();
void discard_keys();

// ---- files ----
// The page's file store.
PageFiles& files();

}  // namespace korvidal::host::web::page
