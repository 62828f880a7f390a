/*
 * Looks a name up and refuses it when it leads to the file already open, before any handle is
 * taken, and gives handles back at teardown without letting std::bad_alloc escape.
 */
#include "textfile/open_files.h"

#include <new>
#include <optional>

#include "errors/run_time_error.h"
#include "textfile/file_name.h"

namespace korvidal::textfile {

Found find_not_open(std::string_view name, host::FileSystem& files, const OpenFile& open_before) {
  Found found{resolve_full_path(name, files), find_directory_entry(name, files)};
  std::optional<host::FileIdentity> identity = files.identify(found.entry);
  // Equal paths are enough; the identities catch links, and without one the path alone decides.
  bool same = open_before.is_open() && (open_before.full_path() == found.full_path ||
                                        (identity && host::same_file(open_before.identity(), *identity)));
  if (same) errors::raise_run_time_error(errors::error::kFileAlreadyOpen);
  return found;
}

void close_quietly(host::FileSystem& files, host::FileHandle handle) {
  try {
    files.close(handle);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace korvidal::textfile
