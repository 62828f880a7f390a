// The whole terminal for tests of the program: the screen and the keyboard
// doubles in one object, with the start and the put-back noted in the
// host's log as "terminal: start" and "terminal: put back".
#pragma once

#include <string>
#include <string_view>

#include "host/memory/event_log.h"
#include "host/memory/memory_keyboard.h"
#include "host/memory/memory_screen.h"
#include "host/terminal_session.h"

namespace korvidal::host::memory {

class MemoryTerminal final : public MemoryScreen, public MemoryKeyboard, public TerminalSession {
 public:
  explicit MemoryTerminal(EventLog& log, int width = 80, int height = 25, int cursor_row = 1,
                          int cursor_column = 1)
      : MemoryScreen(log, width, height, cursor_row, cursor_column), MemoryKeyboard(log), log_(log) {}

  bool put_back_done() const { return put_back_; }

  // ---- setting up ----
  // The terminal is a window of the program's own, closing when it ends.
  bool own_window = false;

  // ---- looking ----
  // The texts the window was held with, one after the other.
  const std::string& held_with() const { return held_with_; }

  // ---- TerminalSession ----
  void start() override { log_.note("terminal: start"); }
  void put_back() override {
    log_.note("terminal: put back");
    put_back_ = true;
  }
  void hold_own_window(std::string_view text) override {
    if (!own_window) return;
    log_.note("terminal: hold the window with " + std::string(text));
    held_with_ += text;
  }

 private:
  EventLog& log_;
  bool put_back_ = false;
  std::string held_with_;
};

}  // namespace korvidal::host::memory
