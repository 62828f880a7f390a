#include "host/memory/memory_standard_handles.h"

namespace korvidal::host::memory {

std::optional<std::uint8_t> MemoryStandardHandles::read_input_byte() {
  if (input.empty()) {
    log_.note("stdin: ended");
    return std::nullopt;
  }
  auto byte = static_cast<std::uint8_t>(input.front());
  input.erase(0, 1);
  log_.note("stdin: read " + std::to_string(byte));
  return byte;
}

void MemoryStandardHandles::write_output_byte(std::uint8_t byte) {
  output += static_cast<char>(byte);
  output_events_.write(std::string(1, static_cast<char>(byte)));
}

}  // namespace korvidal::host::memory
