// What the program asks of the host system itself: the environment,
// the start-up settings it changes and puts back, a short pause, the place
// the program was loaded at, and how its user gives a file CR LF line ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvidal::host {

class SystemServices {
 public:
  virtual ~SystemServices() = default;

  // The value of the environment entry `name`, matched as the host's own
  // environment names are: exactly on POSIX, in any letter case on Windows.
  // The bytes are those the console shows the value with (on Windows, in
  // the console's output code page).
  virtual std::optional<std::string> environment_value(const std::string& name) = 0;

  // Start-up: the interrupt key cannot stop the program, and a closed pipe
  // or a file-size limit does not kill it; on a terminal, the signals that
  // end or stop the program put the terminal back first. Called first of
  // all; put_back_settings(), last of all, undoes what this changed.
  virtual void take_over_settings() = 0;
  virtual void put_back_settings() = 0;

  // The short pause of the exit prompt.
  virtual void pause_briefly() = 0;

  // A 16-bit number derived from where the program's code was loaded; the
  // same for the whole run.
  virtual std::uint16_t load_base() = 0;

  // How the user gives DEFS.CON CR LF line ends with this system's tools,
  // every other byte kept: the end of the warning about its LF line ends
  // (one of the texts of host/line_end_advice.h).
  virtual std::string_view line_end_advice() = 0;
};

}  // namespace korvidal::host
