#include "host/windows/windows_system_services.h"

#include <windows.h>

#include <cstdint>
#include <string_view>

namespace korvidal::host::windows {
namespace {

// Ctrl+C and Ctrl+Break never end the program: the event is taken and
// nothing is done. Closing the console window, logging off and shutting
// down go on to the system's own handling.
BOOL WINAPI keep_running_on_interrupt(DWORD event) {
  return (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ? TRUE : FALSE;
}

}  // namespace

std::optional<std::string> WindowsSystemServices::environment_value(const std::string& name) {
  // The system's own look-up ignores letter case; the entry must be spelt
  // exactly as asked, so the block of entries is searched here.
  LPCH block = GetEnvironmentStringsA();
  if (block == nullptr) return std::nullopt;
  std::optional<std::string> value;
  std::string prefix = name + "=";
  for (const char* entry = block; *entry != '\0'; entry += std::string_view(entry).size() + 1) {
    std::string_view text(entry);
    if (text.substr(0, prefix.size()) == prefix) {
      value = std::string(text.substr(prefix.size()));
      break;
    }
  }
  FreeEnvironmentStringsA(block);
  return value;
}

void WindowsSystemServices::take_over_settings() {
  if (taken_over_) return;
  SetConsoleCtrlHandler(keep_running_on_interrupt, TRUE);
  // A failing drive gives the program an error code; the system shows no
  // box asking to abort, retry or cancel.
  old_error_mode_ = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  taken_over_ = true;
}

void WindowsSystemServices::put_back_settings() {
  if (!taken_over_) return;
  SetErrorMode(old_error_mode_);
  SetConsoleCtrlHandler(keep_running_on_interrupt, FALSE);
  taken_over_ = false;
}

void WindowsSystemServices::pause_briefly() { Sleep(250); }

std::uint16_t WindowsSystemServices::load_base() {
  // The program's image is loaded on a 64 KB boundary: the address in units
  // of 64 KB. With address-space layout randomisation it differs from run to
  // run; it never changes within one.
  auto address = reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr));
  return static_cast<std::uint16_t>((address >> 16) & 0xFFFF);
}

}  // namespace korvidal::host::windows
