#include "host/posix/posix_standard_handles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/posix/interrupted_calls.h"

namespace korvidal::host::posix {
namespace {

bool descriptor_closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// The null device on descriptor `fd`, which is closed. When the device
// cannot be opened the descriptor stays closed.
void fill_with_null_device(int fd) {
  int opened = retry_interrupted([] { return ::open("/dev/null", O_RDWR | O_NOCTTY); });
  if (opened < 0 || opened == fd) return;
  retry_interrupted([&] { return ::dup2(opened, fd); });
  ::close(opened);
}

}  // namespace

ClosedStandardDescriptors fill_closed_standard_descriptors() {
  ClosedStandardDescriptors closed;
  closed.input = descriptor_closed(STDIN_FILENO);
  closed.output = descriptor_closed(STDOUT_FILENO);
  closed.error = descriptor_closed(STDERR_FILENO);
  if (closed.input) fill_with_null_device(STDIN_FILENO);
  if (closed.output) fill_with_null_device(STDOUT_FILENO);
  if (closed.error) fill_with_null_device(STDERR_FILENO);
  return closed;
}

bool PosixStandardHandles::output_is_console() { return !closed_.output && ::isatty(STDOUT_FILENO) == 1; }

bool PosixStandardHandles::input_is_console() { return !closed_.input && ::isatty(STDIN_FILENO) == 1; }

std::optional<std::uint8_t> PosixStandardHandles::read_input_byte() {
  if (closed_.input) return std::nullopt;
  std::uint8_t byte = 0;
  if (retry_interrupted([&] { return ::read(STDIN_FILENO, &byte, 1); }) == 1) return byte;
  return std::nullopt;  // the end, or a failure that counts as the end
}

void PosixStandardHandles::write_output(std::string_view bytes) {
  if (closed_.output) return;
  // A full disk or a closed pipe loses what is not out yet; SIGPIPE is
  // ignored.
  write_all(STDOUT_FILENO, bytes);
}

void PosixStandardHandles::write_error_line(std::string_view text) {
  if (closed_.error) return;
  std::string line(text);
  line += '\n';
  write_all(STDERR_FILENO, line);
}

}  // namespace korvidal::host::posix
