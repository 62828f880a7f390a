#include "textfile/open_files.h"

#include <algorithm>
#include <new>

#include "errors/run_time_error.h"
#include "textfile/file_name.h"

namespace korvidal::textfile {

bool OpenFiles::holds(const std::optional<host::FileIdentity>& identity, const std::string& full_path) const {
  for (std::size_t i = 0; i < count_; ++i) {
    const OpenFile& file = *open_[i];
    if (file.full_path() == full_path || (identity && host::same_file(file.identity(), *identity))) return true;
  }
  return false;
}

OpenFiles::Found OpenFiles::find_not_open(std::string_view name) const {
  Found found{resolve_full_path(name, files_), find_directory_entry(name, files_)};
  if (holds(files_.identify(found.entry), found.full_path))
    errors::raise_run_time_error(errors::error::kFileAlreadyOpen);
  return found;
}

void OpenFiles::add(OpenFile& file) {
  // The program opens two files, each once, so the list never overflows.
  open_[count_++] = &file;
}

void OpenFiles::remove(const OpenFile& file) {
  auto last = open_.begin() + static_cast<std::ptrdiff_t>(count_);
  auto found = std::find(open_.begin(), last, &file);
  if (found == last) return;
  std::copy(found + 1, last, found);
  open_[--count_] = nullptr;
}

void OpenFiles::close_all() {
  while (count_ > 0) open_[0]->close();
}

void OpenFiles::close_quietly(host::FileHandle handle) const {
  try {
    files_.close(handle);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace korvidal::textfile
