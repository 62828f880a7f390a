// Standard input and standard output as the program sees them: whether each
// is the console, one byte read at a time, and output written unbuffered,
// each piece in one request as far as the host allows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvidal::host {

class StandardHandles {
 public:
  virtual ~StandardHandles() = default;

  // True only when the handle is the console device (an interactive
  // terminal). A file, a pipe, the null device or any other device is not.
  virtual bool output_is_console() = 0;
  virtual bool input_is_console() = 0;

  // The next byte of standard input, or nothing at its end. A failure to
  // read counts as the end.
  virtual std::optional<std::uint8_t> read_input_byte() = 0;

  // Writes `bytes` to standard output at once, unbuffered: all of them are
  // out, or lost, when it returns. A failed or refused write loses the bytes
  // not yet out and is otherwise ignored.
  virtual void write_output(std::string_view bytes) = 0;

  // Writes `text` and the host's own line end to standard error, in one
  // request, failures ignored.
  virtual void write_error_line(std::string_view text) = 0;
};

}  // namespace korvidal::host
