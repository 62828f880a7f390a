// What the program asks of the host system itself: the environment,
// the start-up settings it changes and puts back, a short pause, the
// place the program was loaded at, and the host's own advice about line
// ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

  // What to do about a DEFS.CON with LF line ends, where the host has
  // better advice for its users than the program's own (a tool to run);
  // nothing where that advice fits.
  virtual std::optional<std::string> line_end_advice() { return std::nullopt; }
};

}  // namespace korvidal::host
