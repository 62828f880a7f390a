// The hardware-error rule: a hardware condition on any file request gives up
// the request and becomes a run-time error; the system never asks the user
// to abort or retry.
#pragma once

#include <optional>

#include "errors/run_time_error.h"
#include "host/file_system.h"

namespace korvidal::textfile {

// The run-time error for a hardware condition, or nothing when `condition`
// is not a hardware condition and the request's own table decides.
std::optional<errors::ErrorCode> hardware_error(host::FileCondition condition);

}  // namespace korvidal::textfile
