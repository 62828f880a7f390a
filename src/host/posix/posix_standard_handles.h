// Standard input and output of a POSIX process (descriptors 0 and 1).
#pragma once

#include "host/standard_handles.h"

namespace korvidal::host::posix {

class PosixStandardHandles final : public StandardHandles {
 public:
  bool output_is_console() override;
  bool input_is_console() override;
  std::optional<std::uint8_t> read_input_byte() override;
  void write_output_byte(std::uint8_t byte) override;
};

}  // namespace korvidal::host::posix
