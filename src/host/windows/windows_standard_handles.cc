#include "host/windows/windows_standard_handles.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "host/windows/console_writes.h"

namespace korvidal::host::windows {

bool is_console_handle(void* handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(handle) != FILE_TYPE_CHAR) return false;
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

bool WindowsStandardHandles::output_is_console() { return is_console_handle(GetStdHandle(STD_OUTPUT_HANDLE)); }

bool WindowsStandardHandles::input_is_console() { return is_console_handle(GetStdHandle(STD_INPUT_HANDLE)); }

std::optional<std::uint8_t> WindowsStandardHandles::read_input_byte() {
  std::uint8_t byte = 0;
  DWORD count = 0;
  // A closed pipe, the end of a file and every failure are the end.
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) || count != 1) return std::nullopt;
  return byte;
}

void WindowsStandardHandles::write_output(std::string_view bytes) {
  // A full disk or a closed pipe loses what is not out yet.
  write_all(GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

void WindowsStandardHandles::write_error_line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  write_all(GetStdHandle(STD_ERROR_HANDLE), line);
}

}  // namespace korvidal::host::windows
