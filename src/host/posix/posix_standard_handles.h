// Standard input, output and error of a POSIX process (descriptors 0, 1
// and 2).
#pragma once

#include "host/standard_handles.h"

namespace korvidal::host::posix {

// Which of the standard descriptors 0, 1 and 2 were closed when the program
// started.
struct ClosedStandardDescriptors {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Opens the null device onto every closed descriptor among 0, 1 and 2, so
// that no file the program opens later is given one of their numbers. Run
// first, before anything else is opened.
ClosedStandardDescriptors fill_closed_standard_descriptors();

class PosixStandardHandles final : public StandardHandles {
 public:
  // A closed standard input is an input that has ended; a closed standard
  // output loses every byte.
  explicit PosixStandardHandles(ClosedStandardDescriptors closed = {}) : closed_(closed) {}

  bool output_is_console() override;
  bool input_is_console() override;
  std::optional<std::uint8_t> read_input_byte() override;
  void write_output(std::string_view bytes) override;
  void write_error_line(std::string_view text) override;

 private:
  ClosedStandardDescriptors closed_;
};

}  // namespace korvidal::host::posix
