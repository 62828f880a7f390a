// Message lines when they go to standard output (redirected, or a terminal
// that takes no control sequences): plain bytes, each line with its CR LF in
// one write, out before show_line() returns. Every line ends its row, so each one starts at the
// start of a row and none needs to be moved to the next one.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "host/standard_handles.h"

namespace korvidal::console {

class StdoutLineWriter {
 public:
  explicit StdoutLineWriter(host::StandardHandles& standard) : standard_(standard) {}

  void show_line(std::string_view text);

 private:
  host::StandardHandles& standard_;
  // Where a line and its line end are put together; showing a line needs
  // no memory of its own. A longer line goes out in two writes.
  static constexpr std::size_t kLineRoom = 256;
  std::array<char, kLineRoom> line_{};
};

}  // namespace korvidal::console
