// The console: where message lines go and where the key comes from.
//
// Console start fixes the redirection marks: standard output and standard
// input each count as the console only when they are the interactive
// terminal. Lines go to the screen when standard output is the console and
// to standard output otherwise; the key comes from the keyboard when
// standard input is the console and from standard input otherwise.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/screen_writer.h"
#include "console/stdout_line_writer.h"
#include "host/standard_handles.h"
#include "host/terminal.h"

namespace korvidal::console {

class Console {
 public:
  Console(host::StandardHandles& standard, host::Terminal& terminal);

  // Console start: the redirection marks (standard output first), the
  // screen's size and cursor, the keyboard watched. Shows nothing.
  void start();

  bool output_redirected() const { return output_redirected_; }
  bool input_redirected() const { return input_redirected_; }

  // Writes `text` and a line end on the output target; cannot fail.
  void show_line(std::string_view text);

  // Returns at the next key that goes down on the keyboard (at once when
  // there is no keyboard); takes nothing. When the keyboard goes away
  // instead, no key can come: the input has ended, as at the end of a
  // redirected standard input, and read_key() says so.
  void wait_for_key_press();

  // The key value of the front key, never waiting. With standard input as
  // the key source its next byte is the key. The end of that input, or a
  // keyboard that went away during the wait, takes the normal end of the
  // program.
  std::string read_key();

  // Shows the cursor again and puts the terminal back as it was found.
  void put_back();

 private:
  host::StandardHandles& standard_;
  host::Terminal& terminal_;
  bool output_redirected_ = false;
  bool input_redirected_ = false;
  bool keyboard_gone_ = false;
  std::unique_ptr<ScreenWriter> screen_;
  std::unique_ptr<StdoutLineWriter> plain_;
};

// a to z made A to Z; every other byte and the length stay.
std::string upper_case(std::string_view text);

}  // namespace korvidal::console
