#include "host/memory/memory_standard_handles.h"

namespace korvidal::host::memory {

std::optional<std::uint8_t> MemoryStandardHandles::read_input_byte() {
  if (input.empty()) return std::nullopt;
  auto byte = static_cast<std::uint8_t>(input.front());
  input.erase(0, 1);
  return byte;
}

}  // namespace korvidal::host::memory
