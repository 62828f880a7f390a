// Names between the program and the Windows host (of files, folders and
// environment variables): UTF-8 above the host, UTF-16 in the system's wide
// calls, so that a name in any script reaches the system as it is, whatever
// the user's code page.
#pragma once

#include <string>
#include <string_view>

namespace korvidal::host::windows {

// `utf8` as UTF-16. A byte that is not part of a well-formed UTF-8
// sequence becomes U+FFFD.
std::wstring wide_name(std::string_view utf8);

// `wide` as UTF-8. A lone half of a surrogate pair becomes U+FFFD.
std::string utf8_name(std::wstring_view wide);

}  // namespace korvidal::host::windows
