// Environment, console control events, error boxes, pause and load base of a
// Windows process.
#pragma once

#include "host/system_services.h"

namespace korvidal::host::windows {

class WindowsSystemServices final : public SystemServices {
 public:
  std::optional<std::string> environment_value(const std::string& name) override;
  void take_over_settings() override;
  void put_back_settings() override;
  void pause_briefly() override;
  std::uint16_t load_base() override;
  std::string_view line_end_advice() override;

 private:
  bool taken_over_ = false;
  unsigned old_error_mode_ = 0;
};

}  // namespace korvidal::host::windows
