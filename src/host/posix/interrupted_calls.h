// The two ways every system call of the POSIX host is made: retried when a
// signal interrupts it before it did anything (EINTR), and for output,
// repeated until every byte is out.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace korvidal::host::posix {

// Makes `call` (a system call returning -1 with errno on failure) again for
// as long as it fails with EINTR, and returns its first other result.
template <typename Call>
auto retry_interrupted(Call call) -> decltype(call()) {
  for (;;) {
    auto result = call();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}

// Writes all of `bytes` to `fd`, continuing after partial and interrupted
// writes. Returns how many bytes went out: fewer than asked when the
// descriptor refused the rest (a full disk, a terminal that went away);
// errno then tells why, or is 0 when a write placed nothing without a
// failure.
inline std::size_t write_all(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = retry_interrupted([&] { return ::write(fd, bytes.data() + written, bytes.size() - written); });
    if (n <= 0) {
      if (n == 0) errno = 0;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  return written;
}

}  // namespace korvidal::host::posix
