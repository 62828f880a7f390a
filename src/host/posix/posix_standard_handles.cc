#include "host/posix/posix_standard_handles.h"

#include <unistd.h>

#include <cerrno>

#include "host/posix/interrupted_calls.h"

namespace korvidal::host::posix {

bool PosixStandardHandles::output_is_console() { return ::isatty(STDOUT_FILENO) == 1; }

bool PosixStandardHandles::input_is_console() { return ::isatty(STDIN_FILENO) == 1; }

std::optional<std::uint8_t> PosixStandardHandles::read_input_byte() {
  std::uint8_t byte = 0;
  if (retry_interrupted([&] { return ::read(STDIN_FILENO, &byte, 1); }) == 1) return byte;
  return std::nullopt;  // the end, or a failure that counts as the end
}

void PosixStandardHandles::write_output_byte(std::uint8_t byte) {
  // A full disk or a closed pipe loses the byte; SIGPIPE is ignored.
  write_all(STDOUT_FILENO, {reinterpret_cast<const char*>(&byte), 1});
}

}  // namespace korvidal::host::posix
