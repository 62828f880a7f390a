#include "host/posix/posix_standard_handles.h"

#include <unistd.h>

#include <cerrno>

namespace korvidal::host::posix {

bool PosixStandardHandles::output_is_console() { return ::isatty(STDOUT_FILENO) == 1; }

bool PosixStandardHandles::input_is_console() { return ::isatty(STDIN_FILENO) == 1; }

std::optional<std::uint8_t> PosixStandardHandles::read_input_byte() {
  std::uint8_t byte = 0;
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;  // the end, or a failure that counts as the end
  }
}

void PosixStandardHandles::write_output_byte(std::uint8_t byte) {
  // A full disk or a closed pipe loses the byte; SIGPIPE is ignored.
  ssize_t n;
  do n = ::write(STDOUT_FILENO, &byte, 1);
  while (n < 0 && errno == EINTR);
}

}  // namespace korvidal::host::posix
