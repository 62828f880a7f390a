/*
 * Routes the program's text and key input between the interactive terminal and the standard
 * handles. The start call fixes the two redirection marks and creates exactly one line writer, and
 * the later calls branch on these. So start() or start_unattended() has to run before show_line(),
 * which uses the plain writer whenever there is no screen writer. A keyboard lost during
 * wait_for_key_press() is remembered and changes what read_key() and hold_own_window() do
 * afterwards.
 */
#include "console/console.h"

#include "errors/message_table.h"
#include "host/keys/pc_keys.h"

namespace korvidal::console {

Console::Console(host::StandardHandles& standard, host::Screen& screen, host::Keyboard& keyboard,
                 host::TerminalSession& terminal, host::SystemServices& system)
    : standard_(standard), screen_(screen), keyboard_(keyboard), terminal_(terminal), system_(system) {}

void Console::show_before_start(std::string_view bytes) { standard_.write_output(bytes); }

void Console::start() {
  output_redirected_ = !standard_.output_is_console();
  input_redirected_ = !standard_.input_is_console();
  terminal_.start();
  host::ScreenGeometry found = screen_.geometry();
  // A screen needs a scrolling area of at least one row above its bottom
  // row; a terminal that takes no control sequences gets plain lines.
  if (!output_redirected_ && screen_.screen_addressable() && found.height >= 2 && found.width >= 1) {
    screen_writer_ = std::make_unique<ScreenWriter>(screen_);
  } else {
    plain_writer_ = std::make_unique<StdoutLineWriter>(standard_);
  }
}

void Console::start_unattended() {
  unattended_ = true;
  output_redirected_ = true;
  input_redirected_ = true;
  plain_writer_ = std::make_unique<StdoutLineWriter>(standard_);
}

void Console::announce_key_wait(std::string_view notice) {
  // With output on the console the prompt is already visible there, and without a keyboard there
  // is no terminal to show the notice on.
  if (!output_redirected_ || !keyboard_.keyboard_present()) return;
  std::string line(notice);
  line += "\r\n";
  keyboard_.show_notice(line);
}

void Console::show_line(std::string_view text) {
  if (screen_writer_) {
    screen_writer_->show_line(text);
  } else {
    plain_writer_->show_line(text);
  }
}

void Console::wait_for_key_press() {
  if (keyboard_.keyboard_present()) keyboard_gone_ = !keyboard_.wait_for_key_press();
}

std::optional<std::string> Console::read_key() {
  // Checked before the source is chosen, so a lost keyboard reads as ended input, not as an empty
  // key buffer.
  if (keyboard_gone_) return std::nullopt;
  if (!input_redirected_) {
    // An entry without a value is dropped and the next one taken; a value that is present but
    // empty ends the loop too.
    while (std::optional<host::KeyEntry> entry = keyboard_.take_key()) {
      if (std::optional<std::string> value = host::pc_keys::key_value(*entry, keyboard_.enhanced_keyboard()))
        return *value;
    }
    return std::string();
  }
  std::optional<std::uint8_t> byte = standard_.read_input_byte();
  if (!byte) return std::nullopt;
  // The count form keeps a zero byte as a string of length 1, distinct from the empty string.
  return std::string(1, static_cast<char>(*byte));
}

void Console::show_report(std::string_view bytes) {
  if (screen_writer_) {
    screen_.write_direct(bytes);
  } else {
    standard_.write_output(bytes);
  }
}

void Console::exit_prompt() {
  if (input_redirected_ || output_redirected_) return;  // so also after start_unattended()
  std::string prompt = "\r\n";
  prompt += errors::message_text(errors::piece::kHitAnyKey);
  show_report(prompt);
  system_.pause_briefly();
  // Discarding after the pause also drops keys typed during it, so none of them can answer the
  // prompt.
  keyboard_.discard_typed_ahead();
  keyboard_.wait_and_discard_one_key();
  show_report("\r\n");
}

void Console::put_back() {
  if (!unattended_) terminal_.put_back();
}

void Console::show_warning(std::string_view line) { standard_.write_error_line(line); }

void Console::hold_own_window(std::string_view text) {
  if (input_redirected_ || output_redirected_ || keyboard_gone_) return;  // so also after start_unattended()
  if (!keyboard_.keyboard_present()) return;
  terminal_.hold_own_window(text);
}

}  // namespace korvidal::console
