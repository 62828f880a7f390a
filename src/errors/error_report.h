// The bytes of a run-time error report.
#pragma once

#include <cstdint>
#include <string>

#include "errors/run_time_error.h"

namespace korvidal::errors {

inline constexpr const char* kModuleName = "KORVIDAL";

// CR LF, the message text of the numbered error `code`, " in module
// KORVIDAL at address BBBB:LLLL" (load base and statement location in
// upper-case hex), then CR LF.
std::string report_bytes(ErrorCode code, std::uint16_t load_base, std::uint16_t location);

}  // namespace korvidal::errors
