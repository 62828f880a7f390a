#include "console/stdout_line_writer.h"

namespace korvidal::console {

// The text itself is never wrapped.
void StdoutLineWriter::show_line(std::string_view text) {
  for (char c : text) standard_.write_output_byte(static_cast<std::uint8_t>(c));
  standard_.write_output_byte(0x0D);
  standard_.write_output_byte(0x0A);
}

}  // namespace korvidal::console
