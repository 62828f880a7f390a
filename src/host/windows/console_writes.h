// The one way the Windows host writes bytes to a handle: every write is
// checked, and a write that placed only part of the bytes is followed by
// another for the rest.
#pragma once

#include <cstddef>
#include <string_view>

namespace korvidal::host::windows {

// Writes all of `bytes` to `handle`. Returns how many went out: fewer than
// asked when the handle refused the rest (a full disk, a closed pipe, a
// console that went away).
std::size_t write_all(void* handle, std::string_view bytes);

}  // namespace korvidal::host::windows
