// The fixed texts of the conversion: the message lines it shows, the two
// header lines of NAMES.H, the file names, the words it looks for and the
// warning about line ends. All
// are plain ASCII and used byte for byte. They are constants that need no
// memory of their own, so nothing is allocated for them before main().
#pragma once

#include <string_view>

namespace korvidal::app::text {

inline constexpr std::string_view kTitle = "KORVIDAL - DEFS.CON to NAMES.H converter";
inline constexpr std::string_view kPrompt = "Press X to quit, any other key to start conversion.";
inline constexpr std::string_view kQuitKey = "X";
inline constexpr std::string_view kOpeningDefinitions = "Opening DEFS.CON...";
inline constexpr std::string_view kDefinitionsName = "DEFS.CON";
inline constexpr std::string_view kOpeningNames = "Opening NAMES.H...";
inline constexpr std::string_view kNamesName = "NAMES.H";
inline constexpr std::string_view kConverting = "Converting...";
inline constexpr std::string_view kPrefix = "#";
inline constexpr std::string_view kHeader1 = "// This names.h file created using KORVIDAL";
inline constexpr std::string_view kHeader2 =
    "// Be careful when changing this file - it is parsed by Editart and Build.";
inline constexpr std::string_view kDefineWord = "define";
inline constexpr std::string_view kStopWord = "// EOF";
inline constexpr std::string_view kClosing1 = "Done! I originally wrote this program for making a names.h file";
inline constexpr std::string_view kClosing2 = "for LameDuke and my Vellumark TC";

// Shown where the key is awaited when the lines go to standard output
// instead, so that the wait is never a silent one.
inline constexpr std::string_view kKeyAwaited =
    "korvidal waits for a key press here; korvidal --batch runs without one.";

// Shown below the closing lines when the program has a console window of
// its own, which would close at once otherwise.
inline constexpr std::string_view kCloseWindow = "Press any key to close this window.";

// The one line of a check of NAMES.H; a differing one names the first line
// that differs between the two pieces.
inline constexpr std::string_view kNamesUpToDate = "NAMES.H is up to date.";
inline constexpr std::string_view kNamesMissing = "NAMES.H is missing; korvidal --batch writes it.";
inline constexpr std::string_view kNamesDiffersFrom = "NAMES.H is out of date from line ";
inline constexpr std::string_view kNamesDiffersUntil = " on; korvidal --batch writes it anew.";

// The line on standard error at the end of a run whose DEFS.CON held a line
// feed without a carriage return before it: such a line end ends no item.
inline constexpr std::string_view kBareLineFeedWarning =
    "korvidal: DEFS.CON has LF line ends, not CR LF; use unix2dos (package dos2unix)";
// Its advice, which a host with advice of its own replaces.
inline constexpr std::string_view kBareLineFeedAdvice = "use unix2dos (package dos2unix)";
static_assert(kBareLineFeedWarning.ends_with(kBareLineFeedAdvice));

}  // namespace korvidal::app::text
