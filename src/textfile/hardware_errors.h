// Hardware conditions: a hardware condition on any file request gives up
// the request and becomes a run-time error; the user is never asked to
// abort or retry.
#pragma once

#include <optional>

#include "errors/run_time_error.h"
#include "host/file_system.h"

namespace korvidal::textfile {

// The run-time error for a hardware condition, or nothing when `condition`
// is not a hardware condition and the request's own mapping (file_errors.h)
// decides.
std::optional<errors::ErrorCode> hardware_error(host::FileCondition condition);

}  // namespace korvidal::textfile
