// Message lines when they go to standard output (redirected, or a terminal
// that takes no control sequences): plain bytes, one write per byte, every
// line ending in CR LF.
#pragma once

#include <string_view>

#include "host/standard_handles.h"

namespace korvidal::console {

class StdoutLineWriter {
 public:
  StdoutLineWriter(host::StandardHandles& standard, int width) : standard_(standard), width_(width) {}

  void show_line(std::string_view text);

 private:
  void end_row();

  host::StandardHandles& standard_;
  int width_;
  int column_ = 1;  // 1 plus the bytes written since the last line end
};

}  // namespace korvidal::console
