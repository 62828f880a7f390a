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
// What the page's file store is asked; each request returns a number, or
// fails with the name of the error the browser reported.
enum class FileOp : int {
  kIdentify,   // name -> -1: none, 0: a file, 1: a folder
  kOpenRead,   // name -> handle
  kOpenWrite,  // name -> handle
  kCreate,     // name -> 0
  kRead,       // handle, data -> bytes read into data (0: the end)
  kWrite,      // handle, data -> bytes accepted
  kCut,        // handle, length -> 0
  kClose,      // handle -> 0
  kListStart,  // -> 0
  kListNext,   // data -> the next entry's name in data, its length; -1: no more
  kDirectory,  // data -> the folder's name in data, its length
};

struct FileReply {
  long long value = 0;
  std::string failure;  // empty when the request succeeded
};

FileReply file_request(FileOp op, std::string_view name, int handle, std::span<std::uint8_t> data,
                       double length = 0);

}  // namespace korvidal::host::web::page
