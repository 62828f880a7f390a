// Message lines when they go to standard output (redirected, or a terminal
// that takes no control sequences): plain bytes, one write per byte, every
// line ending in CR LF. Every line ends its row, so each one starts at the
// start of a row and none needs to be moved to the next one.
#pragma once

#include <string_view>

#include "host/standard_handles.h"

namespace korvidal::console {

class StdoutLineWriter {
 public:
  explicit StdoutLineWriter(host::StandardHandles& standard) : standard_(standard) {}

  void show_line(std::string_view text);

 private:
  host::StandardHandles& standard_;
};

}  // namespace korvidal::console
