#include "host/web/page_bridge.h"

#include <emscripten.h>

#include <array>
#include <cstddef>

namespace korvidal::host::web::page {
namespace {

// The page's functions report failures as values, never by throwing.
// The JavaScript below is laid out by hand.
// clang-format off

EM_JS(void, js_draw,
      (const char* rows, int rows_length, int cursor_row, int cursor_column, int cursor_visible, const char* lines,
       int lines_length),
      {
        Module.page.draw(UTF8ToString(rows, rows_length), cursor_row, cursor_column, cursor_visible != 0,
                         UTF8ToString(lines, lines_length));
      });

EM_JS(void, js_set_waiting, (int waiting), { Module.page.setWaiting(waiting != 0); });

EM_JS(void, js_notice, (const char* line, int length), { Module.page.notice(UTF8ToString(line, length)); });

EM_ASYNC_JS(void, js_pause, (int milliseconds),
            { await new Promise(function(resolve) { setTimeout(resolve, milliseconds); }); });

EM_JS(int, js_keys_queued, (), { return Module.page.keysQueued(); });

// Writes the front key event into `facts` (down, keyCode, modifiers as
// 32-bit numbers, then code and key as NUL-ended UTF-8 of at most 31 and 15
// bytes) and takes it; 0 when none is queued.
EM_JS(int, js_take_key, (void* facts), {
  var e = Module.page.takeKey();
  if (!e) return 0;
  HEAP32[facts >> 2] = e.down ? 1 : 0;
  HEAP32[(facts >> 2) + 1] = e.keyCode | 0;
  HEAP32[(facts >> 2) + 2] = e.modifiers | 0;
  stringToUTF8(String(e.code), facts + 12, 32);
  stringToUTF8(String(e.key), facts + 44, 16);
  return 1;
});

EM_ASYNC_JS(void, js_key_arrival, (), { await Module.page.keyArrival(); });

EM_JS(void, js_discard_keys, (), { Module.page.discardKeys(); });

// A request of the file store: its number, or -2 when it failed (the
// error's name is kept for js_file_failure), or -3 when the answer comes
// later (js_file_await waits for it).
EM_JS(double, js_file_request,
      (int op, const char* name, int name_length, int handle, void* data, int size, double length), {
        var view = HEAPU8.subarray(data, data + size);
        var answer = Module.page.fileRequest(op, UTF8ToString(name, name_length), handle, view, length);
        if (answer instanceof Promise) {
          Module.pageFileAnswer = answer;
          return -3;
        }
        return Module.page.settleFileAnswer(answer);
      });

EM_ASYNC_JS(double, js_file_await, (), {
  var answer = await Module.pageFileAnswer;
  Module.pageFileAnswer = null;
  return Module.page.settleFileAnswer(answer);
});

EM_JS(int, js_file_failure, (char* into, int size),
      { return stringToUTF8(Module.page.lastFileFailure(), into, size); });

// clang-format on

constexpr double kFailed = -2;
constexpr double kLater = -3;

struct Facts {
  std::int32_t down;
  std::int32_t key_code;
  std::int32_t modifiers;
  std::array<char, 32> code;
  std::array<char, 16> key;
};
static_assert(offsetof(Facts, code) == 12 && offsetof(Facts, key) == 44);

int to_int(std::size_t size) { return static_cast<int>(size); }

}  // namespace

void draw(std::string_view rows, int cursor_row, int cursor_column, bool cursor_visible,
          std::string_view new_lines) {
  js_draw(rows.data(), to_int(rows.size()), cursor_row, cursor_column, cursor_visible ? 1 : 0, new_lines.data(),
          to_int(new_lines.size()));
}

void set_waiting(bool waiting) { js_set_waiting(waiting ? 1 : 0); }

void show_notice(std::string_view line) { js_notice(line.data(), to_int(line.size())); }

void pause(int milliseconds) { js_pause(milliseconds); }

std::size_t keys_queued() { return static_cast<std::size_t>(js_keys_queued()); }

KeyEvent next_key() {
  Facts facts{};
  while (js_take_key(&facts) == 0) js_key_arrival();
  KeyEvent taken;
  taken.code = facts.code.data();
  taken.key = facts.key.data();
  taken.down = facts.down != 0;
  taken.key_code = static_cast<std::uint16_t>(facts.key_code);
  taken.modifiers = static_cast<std::uint32_t>(facts.modifiers);
  return taken;
}

void discard_keys() { js_discard_keys(); }

FileReply file_request(FileOp op, std::string_view name, int handle, std::span<std::uint8_t> data, double length) {
  double answer = js_file_request(static_cast<int>(op), name.data(), to_int(name.size()), handle, data.data(),
                                  to_int(data.size()), length);
  if (answer == kLater) answer = js_file_await();
  FileReply reply;
  if (answer == kFailed) {
    std::array<char, 64> failure{};
    js_file_failure(failure.data(), to_int(failure.size()));
    reply.failure = failure.data();
    if (reply.failure.empty()) reply.failure = "Error";
    return reply;
  }
  reply.value = static_cast<long long>(answer);
  return reply;
}

}  // namespace korvidal::host::web::page
