// The page as the web terminal and standard handles use it: the screen
// drawn into it, the waiting state it shows, the notices under the screen,
// and its queue of key events. The page answers through page_bridge.h;
// tests answer with a page of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/web/dom_keys.h"

namespace korvidal::host::web {

// A key event with its texts kept in the object.
struct KeyEvent {
  bool down = false;
  std::uint16_t key_code = 0;
  std::uint32_t modifiers = 0;
  std::string code;
  std::string key;
  DomKeyEvent event() const { return DomKeyEvent{down, key_code, modifiers, code, key}; }
};

class PageConsole {
 public:
  // The 25 rows of the screen as text (UTF-8, joined by line feeds), the
  // cursor, and the lines finished since the last draw (joined by line
  // feeds), which the page announces.
  virtual void draw(std::string_view rows, int cursor_row, int cursor_column, bool cursor_visible,
                    std::string_view new_lines) = 0;
  // Whether the program now waits for a key.
  virtual void set_waiting(bool waiting) = 0;
  // A line of the program's standard error, without its line end.
  virtual void show_notice(std::string_view line) = 0;
  // Key events the page holds for the program, ready without waiting.
  virtual std::size_t keys_queued() = 0;
  // The next key event, waiting for one.
  virtual KeyEvent next_key() = 0;
  virtual void discard_keys() = 0;

 protected:
  ~PageConsole() = default;
};

}  // namespace korvidal::host::web
