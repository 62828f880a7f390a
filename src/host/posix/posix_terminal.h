// The interactive terminal of a POSIX host as the PC text screen and
// keyboard.
#pragma once

#include "host/terminal.h"

namespace korvidal::host::posix {

class PosixTerminal final : public Terminal {
 public:
  void start() override;
  bool screen_addressable() override;
  ScreenGeometry geometry() override;
  void put_char(int row, int column, std::uint8_t byte) override;
  void scroll_up(int top_row, int bottom_row) override;
  void hide_cursor() override;
  void place_cursor(int row, int column) override;
  void flush() override;
  bool keyboard_present() override;
  void wait_for_key_press() override;
  std::optional<KeyEntry> take_key() override;
  bool enhanced_keyboard() override;
  void discard_typed_ahead() override;
  void wait_and_discard_one_key() override;
  void put_back() override;
};

}  // namespace korvidal::host::posix
