/*
 * Converts names between UTF-8 and UTF-16 by asking the system twice: a first call without a
 * buffer gives the length, and a second fills a string of that size.
 */
#include "host/windows/wide_names.h"

#include <windows.h>

namespace korvidal::host::windows {

std::wstring wide_name(std::string_view utf8) {
  // The system call fails on a length of zero, so an empty name is answered here.
  if (utf8.empty()) return {};
  int size = static_cast<int>(utf8.size());
  int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), count);
  return wide;
}

std::string utf8_name(std::wstring_view wide) {
  if (wide.empty()) return {};
  int size = static_cast<int>(wide.size());
  int count = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string utf8(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), count, nullptr, nullptr);
  return utf8;
}

}  // namespace korvidal::host::windows
