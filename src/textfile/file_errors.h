// Which run-time error a failed file request raises: a hardware condition
// gives its own error whatever the request, and the request is given up
// (the user is never asked to abort or retry); every other condition is
// looked up in one table of request and condition.
#pragma once

#include <cstdint>
#include <optional>

#include "errors/run_time_error.h"
#include "host/file_system.h"

namespace korvidal::textfile {

using errors::ErrorCode;
using host::FileCondition;

// The file requests whose failures are reported, by what they ask for.
enum class FileRequest : std::uint8_t {
  kOpenDefinitions,  // opening DEFS.CON for reading (and NAMES.H, for a check)
  kOpenNames,        // the first open of NAMES.H for writing (an existing file)
  kCreateNames,      // creating a missing NAMES.H
  kReopenNames,      // opening NAMES.H again after creating it
  kTransfer,         // a read of DEFS.CON; a write, cut or close (a short write is 61 by itself)
};

ErrorCode file_error(FileRequest request, FileCondition condition);

// The run-time error for a hardware condition, or nothing when `condition`
// is not a hardware condition and the request's own row decides.
std::optional<ErrorCode> hardware_error(FileCondition condition);

}  // namespace korvidal::textfile
