// For tests: what the program writes, as a user sees it, built from the
// program's own texts. The header lines that begin every NAMES.H, the
// message lines that a redirected standard output receives, in their
// order, and the exit prompt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/texts.h"
#include "errors/message_table.h"
#include "host/line_end_advice.h"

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

// The warning about LF line ends as a run on the in-memory host writes it,
// with the advice that host gives unless a test sets another.
inline const std::string kLineEndWarning = text::bare_line_feed_warning(host::line_end_advice::kUnix2dos);

// The exit prompt as a whole: its line, and the line end after the key.
inline const std::string kExitPrompt =
    "\r\n" + std::string(errors::message_text(errors::piece::kHitAnyKey)) + "\r\n";

// A run-time error report as the user reads it on the in-memory host,
// whose load base is 1A2B: the error's text, then the statement's location
// as the report shows it, four upper-case hexadecimal digits ("0047").
inline std::string written_report(errors::ErrorCode code, std::string_view location) {
  return "\r\n" + std::string(errors::message_text(code)) +
         " in module KORVIDAL at address 1A2B:" + std::string(location) + "\r\n";
}

// The same for a location given as its number, as the whole-file cases hold
// it.
inline std::string written_report(errors::ErrorCode code, std::uint16_t location) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(location));
  return written_report(code, std::string_view(digits, 4));
}

}  // namespace korvidal::app::testing
