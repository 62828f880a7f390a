#include "host/posix/posix_system_services.h"

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "host/posix/interrupted_calls.h"

namespace korvidal::host::posix {
namespace {

void ignore_signal(int signal_number, struct sigaction& old) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(signal_number, &ignore, &old);
}

// Any function of the program's own code: its address tells where the code
// was loaded.
void code_landmark() {}

}  // namespace

std::optional<std::string> PosixSystemServices::environment_value(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void PosixSystemServices::take_over_settings() {
  if (taken_over_) return;
  // The interrupt key never stops the program; a closed pipe on standard
  // output loses bytes instead of killing it; a file-size limit is a full
  // disk (the write comes back short) instead of a crash.
  ignore_signal(SIGINT, old_interrupt_);
  ignore_signal(SIGPIPE, old_pipe_);
  ignore_signal(SIGXFSZ, old_file_size_);
  taken_over_ = true;
}

void PosixSystemServices::put_back_settings() {
  if (!taken_over_) return;
  sigaction(SIGXFSZ, &old_file_size_, nullptr);
  sigaction(SIGPIPE, &old_pipe_, nullptr);
  sigaction(SIGINT, &old_interrupt_, nullptr);
  taken_over_ = false;
}

void PosixSystemServices::pause_briefly() {
  struct timespec pause {0, 250'000'000};
  // An interrupted sleep goes on for the time that was left.
  retry_interrupted([&] { return nanosleep(&pause, &pause); });
}

std::uint16_t PosixSystemServices::load_base() {
  // The page the program's code was loaded at: with address-space layout
  // randomisation it differs from run to run, and it never changes within one.
  auto address = reinterpret_cast<std::uintptr_t>(&code_landmark);
  return static_cast<std::uint16_t>((address >> 12) & 0xFFFF);
}

}  // namespace korvidal::host::posix
