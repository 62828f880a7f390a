// The one table that turns the system's last-error values into file
// conditions.
#pragma once

#include <cstdint>

#include "host/file_system.h"

namespace korvidal::host::windows {

FileCondition condition_from_last_error(std::uint32_t last_error);

// The condition of the request that just failed on this thread.
FileCondition last_condition();

}  // namespace korvidal::host::windows
