#include "textfile/open_files.h"

#include <algorithm>
#include <new>
#include <optional>

#include "errors/run_time_error.h"
#include "textfile/file_name.h"

namespace korvidal::textfile {

OpenFiles::OpenFiles(std::initializer_list<OpenFile*> in_opening_order) {
  for (OpenFile* file : in_opening_order) files_[count_++] = file;
}

// A file whose close failed is closed, or has nothing left to write, so
// the next close_all() goes on past it.
void OpenFiles::close_all() {
  for (std::size_t i = 0; i < count_; ++i) {
    if (files_[i]->is_open()) files_[i]->close();
  }
}

bool OpenFiles::empty() const {
  return std::none_of(files_.begin(), files_.begin() + static_cast<std::ptrdiff_t>(count_),
                      [](const OpenFile* file) { return file->is_open(); });
}

Found find_not_open(std::string_view name, host::FileSystem& files, const OpenFile& open_before) {
  Found found{resolve_full_path(name, files), find_directory_entry(name, files)};
  std::optional<host::FileIdentity> identity = files.identify(found.entry);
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
