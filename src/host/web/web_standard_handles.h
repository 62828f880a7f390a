// Standard input, output and error on the page: output and input are the
// page's console (its screen and keys), standard error is the notice under
// the screen.
#pragma once

#include "host/screen.h"
#include "host/standard_handles.h"

namespace korvidal::host::web {

class WebStandardHandles final : public StandardHandles {
 public:
  // Standard output goes to `console` as its own output.
  explicit WebStandardHandles(Screen& console) : console_(console) {}

  bool output_is_console() override { return true; }
  bool input_is_console() override { return true; }
  // The console's input is read as keys; as a stream it has ended.
  std::optional<std::uint8_t> read_input_byte() override { return std::nullopt; }
  void write_output(std::string_view bytes) override { console_.write_direct(bytes); }
  void write_error_line(std::string_view text) override;

 private:
  Screen& console_;
};

}  // namespace korvidal::host::web
