#include "host/windows/windows_system_services.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "host/windows/wide_names.h"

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
  // The system's own look-up: names match in any letter case, as every
  // Windows program sees them.
  std::wstring wide = wide_name(name);
  SetLastError(ERROR_SUCCESS);
  DWORD needed = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (needed == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(needed, L'\0');
  DWORD length = GetEnvironmentVariableW(wide.c_str(), value.data(), needed);
  if (length >= needed) return std::nullopt;  // changed in between: not there as it was asked
  value.resize(length);
  if (value.empty()) return std::string();
  // The value goes to standard output as it is: in the code page the
  // console shows, so that it reads as it was set; a redirected output gets
  // the same bytes. Without a console, the system's console code page.
  UINT code_page = GetConsoleOutputCP();
  if (code_page == 0) code_page = GetOEMCP();
  int bytes = WideCharToMultiByte(code_page, 0, value.data(), static_cast<int>(value.size()), nullptr, 0, nullptr,
                                  nullptr);
  if (bytes <= 0) return std::string();
  std::string converted(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(code_page, 0, value.data(), static_cast<int>(value.size()), converted.data(), bytes, nullptr,
                      nullptr);
  return converted;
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
