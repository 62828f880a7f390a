// The bytes of a run-time error report.
#pragma once

#include <cstdint>
#include <string>

#include "errors/run_time_error.h"

namespace korvidal::errors {

inline constexpr const char* kModuleName = "KORVIDAL";

// CR LF, the message text, and for a numbered error " in module KORVIDAL at
// address BBBB:LLLL" (load base and statement location in upper-case hex),
// then CR LF. A start-up failure has no location part.
std::string report_bytes(ErrorCode code, std::uint16_t load_base, std::uint16_t location);

// CR LF, "run-time error ", then the fault's text, which carries its own
// line ends: the form of a fault of the lowest start-up layer.
std::string low_level_fault_bytes(ErrorCode code);

}  // namespace korvidal::errors
