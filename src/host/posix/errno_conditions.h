// The one table that turns this host's error numbers into file conditions.
#pragma once

#include "host/file_system.h"

namespace korvidal::host::posix {

FileCondition condition_from_errno(int error_number);

}  // namespace korvidal::host::posix
