// The console: everything the program shows, and where the key comes from.
//
// Console start fixes the redirection marks: standard output and standard
// input each count as the console only when they are the interactive
// terminal. Lines go to the screen when standard output is the console and
// to standard output otherwise; the key comes from the keyboard when
// standard input is the console and from standard input otherwise.
//
// The error reports and the exit prompt are not message lines: they go out
// as the system's own console output, at the cursor, when the lines go to
// the screen, and to standard output otherwise, each in one write.
//
// A key from the keyboard to the driver's quit decision, step by step. The
// host's steps sit below this folder and cannot be called from one place,
// so they are named here with their files.
//
// On a POSIX terminal, one byte:
//   1. PosixTerminal::take_key() (host/posix/posix_terminal.cc) asks the
//      terminal's key buffer for the front entry.
//   2. TerminalKeyBuffer::take_key() (host/keys/terminal_key_buffer.cc)
//      reads the byte from the terminal into its held bytes, takes out the
//      terminal's answers to the program's requests, and waits briefly for
//      the rest of a key whose first bytes are there.
//   3. decode_key() (host/keys/terminal_key_decoder.cc) finds where the
//      front key ends and makes its entry: a plain byte is its own
//      character code (x is 120, X 88); an escape sequence gives 0 and the
//      key's PC scan code from the table of PC keys (host/keys/pc_keys.cc).
// On a Windows console, one key record:
//   1. WindowsTerminal::take_key() (host/windows/windows_terminal.cc) asks
//      the console's key buffer; the Win32 record was copied into plain
//      fields as it was read.
//   2. ConsoleKeyBuffer::take_key() (host/keys/console_key_buffer.cc) takes
//      the front record that makes an entry, once for each repeat.
//   3. key_entry() (host/keys/key_record_decoder.cc) makes the entry from
//      the record: its character, or 0 and the PC scan code of the key
//      with the modifiers held, from the same table of PC keys.
// Then, for both:
//   4. Console::read_key() (console.cc) takes entries until
//      pc_keys::key_value() (host/keys/pc_keys.cc) gives one a value: one
//      byte for a character, 0 and the scan code for a key without one
//      when the table of PC keys marks that code, empty otherwise.
//   5. The driver (app/conversion_driver.cc) upper-cases the value and
//      compares it with "X".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_writer.h"
#include "console/stdout_line_writer.h"
#include "host/keyboard.h"
#include "host/screen.h"
#include "host/standard_handles.h"
#include "host/system_services.h"
#include "host/terminal_session.h"

namespace korvidal::console {

class Console {
 public:
  // `terminal` is started and put back around the use of `screen` and
  // `keyboard`; `system` gives the short pause of the exit prompt.
  Console(host::StandardHandles& standard, host::Screen& screen, host::Keyboard& keyboard,
          host::TerminalSession& terminal, host::SystemServices& system);

  // Writes `bytes` to standard output before start(), in one write: the
  // program's first output, which comes before the terminal is prepared.
  void show_before_start(std::string_view bytes);

  // Fixes the redirection marks (standard output first), learns the
  // screen's size and cursor, and starts watching the keyboard. Shows
  // nothing.
  void start();

  // Instead of start(), for a run that reads no key: the lines go to
  // standard output as plain bytes, there is no exit prompt, and the
  // terminal is neither asked, changed nor put back.
  void start_unattended();

  bool output_redirected() const { return output_redirected_; }
  bool input_redirected() const { return input_redirected_; }

  // Writes `text` and a line end on the output target; cannot fail.
  void show_line(std::string_view text);

  // Before the key wait: when the lines go to standard output while the
  // key is awaited at a terminal, that terminal shows `notice` (one line,
  // no line end), so that the wait is never a silent one.
  void announce_key_wait(std::string_view notice);

  // Returns at the next key that goes down on the keyboard (at once when
  // there is no keyboard); takes nothing. When the keyboard goes away
  // instead, no key can come: the input has ended, as at the end of a
  // redirected standard input, and read_key() says so.
  void wait_for_key_press();

  // The key value of the front key, never waiting: entries are taken from
  // the front of the key buffer until one gives a key value; empty when the
  // buffer is or becomes empty. With standard input as the key source its
  // next byte is the key. Nothing when that input has ended, or when the
  // keyboard went away during the wait.
  std::optional<std::string> read_key();

  // Writes the bytes of a run-time error report, unchanged; cannot fail.
  void show_report(std::string_view bytes);

  // The exit prompt after an error: nothing when standard input or output
  // is redirected; otherwise "Hit any key to return to system" on a line of
  // its own, the short pause, the keys typed so far thrown away, one key
  // waited for and thrown away, and a line end.
  void exit_prompt();

  // Shows the cursor again and puts the terminal back as it was found.
  void put_back();

  // After put_back(): `line` on standard error, with the host's line end.
  // The terminal shows it as the system writes it, below what the program
  // showed.
  void show_warning(std::string_view line);

  // After put_back(): when the key prompt ran with standard input and
  // standard output both on the console and the keyboard still there, and
  // that console is a window of the program's own that closes when the
  // program ends, `text` is shown and the window stays until a key goes
  // down. Nothing otherwise.
  void hold_own_window(std::string_view text);

 private:
  host::StandardHandles& standard_;
  host::Screen& screen_;
  host::Keyboard& keyboard_;
  host::TerminalSession& terminal_;
  host::SystemServices& system_;
  bool output_redirected_ = false;
  bool input_redirected_ = false;
  bool keyboard_gone_ = false;
  bool unattended_ = false;
  std::unique_ptr<ScreenWriter> screen_writer_;
  std::unique_ptr<StdoutLineWriter> plain_writer_;
};

}  // namespace korvidal::console
