// The file-name rules shared by DEFS.CON and NAMES.H: the full path kept
// for an open file, the checks that make a name bad, and the case-blind lookup that
// finds the directory entry a DOS name stands for.
#pragma once

#include <string>
#include <string_view>

#include "host/file_system.h"

namespace korvidal::textfile {

// Resolves `name` against the current directory: the current directory in
// front (unless the name starts at the root), every byte upper-cased (a to z
// only), "." dropped and ".." taking away the component before it.
// Raises 68 "Device unavailable" when the current directory cannot be told
// and 64 "Bad file name" for a name the rules refuse. The host's own
// directory is taken as it is; the checks apply to the name given.
std::string resolve_full_path(std::string_view name, host::FileSystem& files);

// The name of the entry in the current directory that `name` denotes: the
// entry named exactly so if there is one, otherwise the first in byte order
// whose name equals it when a to z are taken as A to Z, otherwise `name`
// itself (a file that does not exist yet). The folder is read entry by
// entry, never held whole. When it cannot be listed, the name in lower case
// is tried before `name` itself is taken.
std::string find_directory_entry(std::string_view name, host::FileSystem& files);

}  // namespace korvidal::textfile
