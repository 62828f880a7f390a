#include "host/windows/windows_terminal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <optional>

namespace korvidal::host::windows {
namespace {

// The console input's modes as they are now; nothing when the process has
// no console (and none could be made for it).
std::optional<DWORD> console_input_modes() {
  HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return std::nullopt;
  DWORD modes = 0;
  bool known = GetConsoleMode(input, &modes) != 0;
  CloseHandle(input);
  if (!known) return std::nullopt;
  return modes;
}

// Whether the console's cursor shows now; nothing without a console.
std::optional<bool> console_cursor_visible() {
  HANDLE output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (output == INVALID_HANDLE_VALUE) return std::nullopt;
  CONSOLE_CURSOR_INFO cursor{};
  bool known = GetConsoleCursorInfo(output, &cursor) != 0;
  CloseHandle(output);
  if (!known) return std::nullopt;
  return cursor.bVisible != 0;
}

// A program that ends through std::terminate, the end that never reaches
// put_back(), leaves its console with the modes and the cursor it found. The run that ends
// so is a child process on the same console: the modes are looked at after
// it has gone.
TEST(WindowsTerminalDeathTest, StdTerminatePutsTheConsoleModesAndCursorBack) {
  std::optional<DWORD> before = console_input_modes();
  if (!before) GTEST_SKIP() << "no console to run on (tests/windows/e2e_wine_console.py runs this on one)";
  ASSERT_NE(*before & ENABLE_LINE_INPUT, 0u) << "a console that starts in raw mode shows nothing";
  ASSERT_EQ(console_cursor_visible(), true) << "a console that starts with its cursor hidden shows nothing";
  // std::terminate ends through abort(), exit code 3.
  EXPECT_EXIT(
      {
        WindowsTerminal terminal;
        terminal.start();
        terminal.hide_cursor();
        // start() and hide_cursor() changed nothing: no test.
        if (console_input_modes() == before || console_cursor_visible() != false) std::exit(1);
        std::terminate();
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(console_input_modes(), before);
  EXPECT_EQ(console_cursor_visible(), true);
}

}  // namespace
}  // namespace korvidal::host::windows
