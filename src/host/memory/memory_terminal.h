// The whole terminal for tests of the program: the screen and the keyboard
// doubles in one object, with the start and the put-back noted in the
// host's log as "terminal: start" and "terminal: put back".
#pragma once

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

  // ---- TerminalSession ----
  void start() override { log_.note("terminal: start"); }
  void put_back() override {
    log_.note("terminal: put back");
    put_back_ = true;
  }

 private:
  EventLog& log_;
  bool put_back_ = false;
};

}  // namespace korvidal::host::memory
