// Which run-time error each failed file request raises. One function per
// kind of request; each maps a hardware condition first (hardware_errors.h),
// then the conditions its own request can meet.
#pragma once

#include "errors/run_time_error.h"
#include "host/file_system.h"

namespace korvidal::textfile {

using errors::ErrorCode;
using host::FileCondition;

// Opening DEFS.CON for reading.
ErrorCode input_open_error(FileCondition condition);
// Reading a block of DEFS.CON.
ErrorCode read_error(FileCondition condition);
// The first open of NAMES.H for writing (an existing file).
ErrorCode output_open_error(FileCondition condition);
// Creating a missing NAMES.H.
ErrorCode output_create_error(FileCondition condition);
// Opening NAMES.H again after creating it.
ErrorCode output_reopen_error(FileCondition condition);
// A refused write, cut or close of NAMES.H (a short write is 61 by itself).
ErrorCode write_error(FileCondition condition);

}  // namespace korvidal::textfile
