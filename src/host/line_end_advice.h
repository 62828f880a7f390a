// How a user gives DEFS.CON CR LF line ends on each kind of host: the advice
// that ends the warning about its LF line ends. Each host's system services
// hand out their own (SystemServices::line_end_advice()); the texts are here
// together, below every host, so that the program's texts can be checked on
// any of them.
#pragma once

#include <string_view>

namespace korvidal::host::line_end_advice {

// POSIX systems: the converter of the dos2unix package.
inline constexpr std::string_view kUnix2dos = "use unix2dos (package dos2unix)";

// Windows: one line for cmd.exe and PowerShell alike (it holds no $, no
// backquote and no double quote inside, which either of them would take as
// its own), run by the PowerShell that comes with Windows. It reads the
// bytes, takes each as the character of that number (ISO 8859-1, code page
// 28591, which maps all 256 bytes one to one and back), puts a CR before
// each LF that has none before it, and writes the bytes back: every other
// byte stays as it was, CR LF, Ctrl-Z, NUL and 0x80 to 0xFF included, and
// no byte-order mark is read or written.
inline constexpr std::string_view kPowerShell =
    "use powershell -Command \"[IO.File]::WriteAllBytes('DEFS.CON',[Text.Encoding]::GetEncoding(28591)"
    ".GetBytes(([Text.Encoding]::GetEncoding(28591).GetString([IO.File]::ReadAllBytes('DEFS.CON'))"
    " -replace '(?<!\\r)(?=\\n)',[char]13)))\"";

// The web page: its user has no converter to run, but an editor that saves
// with the line ends chosen in its settings.
inline constexpr std::string_view kEditorSetting =
    "save it with CR LF line ends (an editor's line-end setting, often named Windows or CRLF)";

}  // namespace korvidal::host::line_end_advice
