// The terminal's answer to the cursor position request (ESC [ 6 n):
// ESC [ row ; column R, which arrives among whatever keys were typed before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace korvidal::host::posix {

struct CursorReport {
  std::size_t offset = 0;  // where the answer starts in the input
  std::size_t length = 0;
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorReport&, const CursorReport&) = default;
};

// The first complete answer in `input`, if any.
std::optional<CursorReport> find_cursor_report(std::span<const std::uint8_t> input);

}  // namespace korvidal::host::posix
