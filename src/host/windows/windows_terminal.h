// The Windows console as the PC text screen and keyboard: the window of the
// console screen buffer is the screen, console input records are the keys.
#pragma once

#include <cstdint>
#include <memory>

#include "host/keyboard.h"
#include "host/keys/console_key_buffer.h"
#include "host/screen.h"
#include "host/terminal_session.h"

namespace korvidal::host::windows {

class WindowsTerminal final : public Screen, public Keyboard, public TerminalSession {
 public:
  WindowsTerminal() = default;
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  void start() override;
  bool screen_addressable() override { return screen_; }
  ScreenGeometry geometry() override { return geometry_; }
  void put_char(int row, int column, std::uint8_t byte) override;
  void scroll_up(int top_row, int bottom_row) override;
  void hide_cursor() override;
  void place_cursor(int row, int column) override;
  void flush() override {}
  void write_direct(std::string_view bytes) override;
  bool keyboard_present() override { return keyboard_; }
  bool wait_for_key_press() override;
  std::optional<KeyEntry> take_key() override;
  bool enhanced_keyboard() override { return enhanced_; }
  void discard_typed_ahead() override;
  void wait_and_discard_one_key() override;
  void show_notice(std::string_view line) override;
  void put_back() override;
  void hold_own_window(std::string_view text) override;

  // The console's input modes and cursor as start() found them, without
  // the keys going back: for the ends that leave no time for more.
  void restore_console();

 private:
  void start_screen();
  void start_keyboard();
  void blank_row(int buffer_row);

  void* input_ = nullptr;   // the console input, even when standard input is redirected
  void* output_ = nullptr;  // the active console screen buffer
  bool started_ = false;
  bool screen_ = false;
  bool keyboard_ = false;
  bool enhanced_ = false;
  ScreenGeometry geometry_;
  int window_left_ = 0;  // buffer coordinates of the window's top left cell
  int window_top_ = 0;
  bool cursor_saved_ = false;
  std::uint32_t saved_cursor_size_ = 25;
  bool saved_cursor_visible_ = true;
  bool input_mode_saved_ = false;
  std::uint32_t saved_input_mode_ = 0;
  std::unique_ptr<keys::ConsoleRecordSource> records_;  // the console input's records
  std::unique_ptr<keys::ConsoleKeyBuffer> keys_;
};

}  // namespace korvidal::host::windows
