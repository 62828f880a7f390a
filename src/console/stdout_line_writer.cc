/*
 * Puts the text and its CR LF together in a member buffer, so that one write carries both.
 */
#include "console/stdout_line_writer.h"

namespace korvidal::console {

// The text itself is never wrapped.
void StdoutLineWriter::show_line(std::string_view text) {
  constexpr std::string_view kLineEnd = "\r\n";
  // At most 254 bytes of text fit, since 254 + 2 fills the 256-byte buffer exactly.
  if (text.size() > kLineRoom - kLineEnd.size()) {
    standard_.write_output(text);
    standard_.write_output(kLineEnd);
    return;
  }
  text.copy(line_.data(), text.size());
  kLineEnd.copy(line_.data() + text.size(), kLineEnd.size());
  standard_.write_output(std::string_view(line_.data(), text.size() + kLineEnd.size()));
}

}  // namespace korvidal::console
