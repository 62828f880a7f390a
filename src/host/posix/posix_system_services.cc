#include "host/posix/posix_system_services.h"

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "host/line_end_advice.h"
#include "host/posix/interrupted_calls.h"
#include "host/posix/process_terminal.h"

namespace korvidal::host::posix {
namespace {

// Any function of the program's own code: its address tells where the code
// was loaded.
void code_landmark() {}

}  // namespace

std::optional<std::string> PosixSystemServices::environment_value(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The table of signal dispositions belongs to the terminal's owner, which
// also tells what each signal does.
void PosixSystemServices::take_over_settings() { process_terminal.take_over_signals(); }

void PosixSystemServices::put_back_settings() { process_terminal.give_back_signals(); }

void PosixSystemServices::pause_briefly() {
  struct timespec pause {
    0, 250'000'000
  };
  // An interrupted sleep goes on for the time that was left.
  retry_interrupted([&] { return nanosleep(&pause, &pause); });
}

std::uint16_t PosixSystemServices::load_base() {
  // The page the program's code was loaded at: with address-space layout
  // randomisation it differs from run to run, and it never changes within one.
  auto address = reinterpret_cast<std::uintptr_t>(&code_landmark);
  return static_cast<std::uint16_t>((address >> 12) & 0xFFFF);
}

std::string_view PosixSystemServices::line_end_advice() { return host::line_end_advice::kUnix2dos; }

}  // namespace korvidal::host::posix
