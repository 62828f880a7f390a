// The errors the browser's file interfaces report (DOMException names, and
// RangeError for memory the page cannot get) as the file conditions of the
// program's hosts, each as the same condition on disk is.
#pragma once

#include <string_view>

#include "host/file_system.h"

namespace korvidal::host::web {

FileCondition condition_of_dom_error(std::string_view name);

}  // namespace korvidal::host::web
