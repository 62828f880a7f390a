// Standard input and output for tests: input from a string, output into one.
#pragma once

#include <string>

#include "host/standard_handles.h"

namespace korvidal::host::memory {

class MemoryStandardHandles final : public StandardHandles {
 public:
  std::string input;           // what standard input still holds
  std::string output;          // everything written to standard output
  bool output_console = false; // whether standard output is the console
  bool input_console = false;

  bool output_is_console() override { return output_console; }
  bool input_is_console() override { return input_console; }
  std::optional<std::uint8_t> read_input_byte() override;
  void write_output_byte(std::uint8_t byte) override { output += static_cast<char>(byte); }
};

}  // namespace korvidal::host::memory
