// For tests: what the program writes, as a user sees it, built from the
// program's own texts. The header lines that begin every NAMES.H, the
// message lines that a redirected standard output receives, in their
// order, and the exit prompt.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/texts.h"
#include "errors/message_table.h"

namespace korvidal::app::testing {

inline const std::string kNamesHeaders =
    std::string(text::kHeader1) + "\r\n" + std::string(text::kHeader2) + "\r\n";

inline constexpr std::array<std::string_view, 8> kShownLines = {
    text::kTitle,    text::kPrompt,   "", text::kOpeningDefinitions, text::kOpeningNames, text::kConverting,
    text::kClosing1, text::kClosing2,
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
  for (std::size_t i = 0; i < lines; ++i) {
    out += kShownLines[i];
    out += "\r\n";
  }
  return out;
}

// The exit prompt as a whole: its line, and the line end after the key.
inline const std::string kExitPrompt =
    "\r\n" + std::string(errors::message_text(errors::piece::kHitAnyKey)) + "\r\n";

}  // namespace korvidal::app::testing
