// Standard input, output and error of a Windows process.
#pragma once

#include "host/standard_handles.h"

namespace korvidal::host::windows {

class WindowsStandardHandles final : public StandardHandles {
 public:
  bool output_is_console() override;
  bool input_is_console() override;
  std::optional<std::uint8_t> read_input_byte() override;
  void write_output(std::string_view bytes) override;
  void write_error_line(std::string_view text) override;
};

// True when the handle is the console: a character device that answers the
// console-mode query. The null device and serial ports are character devices
// too, but have no console mode.
bool is_console_handle(void* handle);

}  // namespace korvidal::host::windows
