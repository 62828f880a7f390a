// The message texts of the run-time errors and reports, looked up by error code.
#pragma once

#include <string_view>

#include "errors/run_time_error.h"

namespace korvidal::errors {

// Classes of the message table beyond the numbered errors.
inline constexpr std::uint8_t kNumberedErrorClass = 0x10;  // where class 0 is looked up
inline constexpr std::uint8_t kReportPieceClass = 0x80;

namespace piece {
inline constexpr ErrorCode kHitAnyKey = 0x8007;
inline constexpr ErrorCode kIn = 0x8008;
inline constexpr ErrorCode kModule = 0x800B;
inline constexpr ErrorCode kAtAddress = 0x800C;
}  // namespace piece

// The text of `code`: a class-0 code is looked up under class 0x10, and a
// code without an entry gives "Unprintable error".
std::string_view message_text(ErrorCode code);

}  // namespace korvidal::errors
