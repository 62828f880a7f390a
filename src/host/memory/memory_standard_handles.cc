/*
 * Serves standard input from the front of a string and keeps what is written, noting each request
 * in the log as well.
 */
#include "host/memory/memory_standard_handles.h"

namespace korvidal::host::memory {

std::optional<std::uint8_t> MemoryStandardHandles::read_input_byte() {
  if (input.empty()) {
    log_.note("stdin: ended");
    return std::nullopt;
  }
  // Cast to unsigned first, so that bytes above 127 are logged and returned as 128 to 255, not as
  // negative numbers.
  auto byte = static_cast<std::uint8_t>(input.front());
  input.erase(0, 1);
  log_.note("stdin: read " + std::to_string(byte));
  return byte;
}

void MemoryStandardHandles::write_output(std::string_view bytes) {
  output += bytes;
  output_writes.emplace_back(bytes);
  output_events_.write(bytes);
}

void MemoryStandardHandles::write_error_line(std::string_view text) {
  error_lines.emplace_back(text);
  log_.note("stderr: " + std::string(text));
}

}  // namespace korvidal::host::memory
