/*
 * Repeats WriteFile on the bytes still left until all are out or a request places none.
 */
#include "host/windows/console_writes.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace korvidal::host::windows {

std::size_t write_all(void* handle, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // WriteFile takes a 32-bit length, so a longer rest goes out in several requests.
    auto asked =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, std::numeric_limits<DWORD>::max()));
    DWORD count = 0;
    if (!WriteFile(handle, bytes.data() + written, asked, &count, nullptr) || count == 0) break;
    written += count;
  }
  return written;
}

}  // namespace korvidal::host::windows
