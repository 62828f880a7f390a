// Which statement of the driver is running, as the 16-bit statement location
// that a run-time error report shows. The driver records the location before
// each statement that can fail; a raise reports whatever was recorded last,
// so a failure while the termination path closes the files reports the
// statement that started the termination.
#pragma once

#include <cstdint>

namespace korvidal::app {

class StatementRegister {
 public:
  void record(std::uint16_t location) { location_ = location; }
  std::uint16_t current() const { return location_; }

 private:
  std::uint16_t location_ = 0;
};

}  // namespace korvidal::app
