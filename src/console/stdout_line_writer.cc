#include "console/stdout_line_writer.h"

namespace korvidal::console {

void StdoutLineWriter::end_row() {
  standard_.write_output_byte(0x0D);
  standard_.write_output_byte(0x0A);
  column_ = 1;
}

void StdoutLineWriter::show_line(std::string_view text) {
  // A text that does not fit into the rest of the row starts a new one; the
  // text itself is never wrapped.
  auto n = static_cast<long>(text.size());
  if (column_ > 1 && n > width_ - (column_ - 1)) end_row();
  for (char c : text) {
    standard_.write_output_byte(static_cast<std::uint8_t>(c));
    ++column_;
  }
  end_row();
}

}  // namespace korvidal::console
