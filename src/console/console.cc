#include "console/console.h"

#include "console/key_value.h"
#include "errors/run_time_error.h"

namespace korvidal::console {

Console::Console(host::StandardHandles& standard, host::Terminal& terminal)
    : standard_(standard), terminal_(terminal) {}

void Console::start() {
  output_redirected_ = !standard_.output_is_console();
  input_redirected_ = !standard_.input_is_console();
  terminal_.start();
  host::ScreenGeometry found = terminal_.geometry();
  // A screen needs a scrolling area of at least one row above its bottom
  // row; a terminal that takes no control sequences gets plain lines.
  if (!output_redirected_ && terminal_.screen_addressable() && found.height >= 2 && found.width >= 1) {
    screen_ = std::make_unique<ScreenWriter>(terminal_);
  } else {
    plain_ = std::make_unique<StdoutLineWriter>(standard_, found.width);
  }
}

void Console::show_line(std::string_view text) {
  if (screen_) {
    screen_->show_line(text);
  } else {
    plain_->show_line(text);
  }
}

void Console::wait_for_key_press() {
  if (terminal_.keyboard_present()) keyboard_gone_ = !terminal_.wait_for_key_press();
}

std::string Console::read_key() {
  if (keyboard_gone_) errors::take_normal_end();
  if (!input_redirected_) return read_key_value(terminal_);
  std::optional<std::uint8_t> byte = standard_.read_input_byte();
  if (!byte) errors::take_normal_end();
  return std::string(1, static_cast<char>(*byte));
}

void Console::put_back() { terminal_.put_back(); }

std::string upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

}  // namespace korvidal::console
