// For the window tests: writes the rows of the console window that the
// running korvidal.exe has, one line each in UTF-8, to standard output, so
// that a test sees what the window shows. Exit code 2 when no korvidal.exe
// runs, 3 when its console cannot be reached.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

DWORD program_process() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  if (Process32FirstW(snapshot, &entry)) {
    do {
      if (_wcsicmp(entry.szExeFile, L"korvidal.exe") == 0) found = entry.th32ProcessID;
    } while (Process32NextW(snapshot, &entry));
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace

int main() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);  // before the console changes
  DWORD process = program_process();
  if (process == 0) return 2;
  FreeConsole();
  if (!AttachConsole(process)) return 3;
  HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) return 3;
  std::string rows;
  const SMALL_RECT& window = info.srWindow;
  std::vector<wchar_t> row(static_cast<std::size_t>(window.Right - window.Left + 1));
  for (SHORT y = window.Top; y <= window.Bottom; ++y) {
    DWORD count = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{window.Left, y}, &count);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, row.data(), static_cast<int>(count), nullptr, 0, nullptr, nullptr);
    std::string line(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
      WideCharToMultiByte(CP_UTF8, 0, row.data(), static_cast<int>(count), line.data(), bytes, nullptr, nullptr);
    }
    rows += line + "\n";
  }
  FreeConsole();
  DWORD written = 0;
  return WriteFile(out, rows.data(), static_cast<DWORD>(rows.size()), &written, nullptr) ? 0 : 1;
}
