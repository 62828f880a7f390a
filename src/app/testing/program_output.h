// For tests: what the program writes, as a user sees it. The header lines
// that begin every NAMES.H, and the message lines that a redirected
// standard output receives, in their order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korvidal::app::testing {

inline const std::string kNamesHeaders =
    "// This names.h file created using KORVIDAL\r\n"
    "// Be careful when changing this file - it is parsed by Editart and Build.\r\n";

inline const std::vector<std::string> kShownLines = {
    "KORVIDAL - DEFS.CON to NAMES.H converter",
    "Press X to quit, any other key to start conversion.",
    "",
    "Opening DEFS.CON...",
    "Opening NAMES.H...",
    "Converting...",
    "Done! I originally wrote this program for making a names.h file",
    "for LameDuke and my Vellumark TC",
};

// How many of those lines are out at each stage of a run.
inline constexpr std::size_t kUpToPrompt = 2;
inline constexpr std::size_t kUpToOpeningDefinitions = 4;
inline constexpr std::size_t kUpToOpeningNames = 5;
inline constexpr std::size_t kUpToConverting = 6;
inline constexpr std::size_t kAllLines = 8;

// The first `lines` message lines as bytes on a redirected standard output.
inline std::string shown(std::size_t lines) {
  std::string out;
  for (std::size_t i = 0; i < lines; ++i) out += kShownLines[i] + "\r\n";
  return out;
}

}  // namespace korvidal::app::testing
