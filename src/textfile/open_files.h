// The files the program may have open: DEFS.CON (definitions_reader.h) and
// NAMES.H (names_writer.h, or names_comparison.h for a check). Opening
// NAMES.H refuses a file that DEFS.CON already is (find_not_open()). The
// program's assembly owns the three and closes them in the order it opens
// them when the program ends.
#pragma once

#include <string>
#include <string_view>

#include "host/file_system.h"

namespace korvidal::textfile {

// One file the program may have open: what opening another file needs to
// know of it. Each also has close(), which does nothing when the file is
// not open, and otherwise writes out what is still buffered and closes the
// file, raising the run-time error of a failed request once the file is
// closed or has nothing left to write.
class OpenFile {
 public:
  virtual bool is_open() const = 0;

  // Of the file while it is open.
  virtual const std::string& full_path() const = 0;
  virtual const host::FileIdentity& identity() const = 0;

 protected:
  ~OpenFile() = default;
};

// Where `name` is found in the current folder (file_name.h): its full path
// and its directory entry. Raises 55 "File already open" when `open_before`
// is open and is that same file, whatever name or link leads to it, so that
// DEFS.CON is never taken for NAMES.H.
struct Found {
  std::string full_path;
  std::string entry;
};
Found find_not_open(std::string_view name, host::FileSystem& files, const OpenFile& open_before);

// For a reader or writer torn down while its file is still open (tests,
// or after the program's closing gave up for want of memory): the handle goes back
// to the system, nothing more is written, and a close that fails even
// here is left to the end of the process.
void close_quietly(host::FileSystem& files, host::FileHandle handle);

}  // namespace korvidal::textfile
