// The files the program has open, in the order they were opened: DEFS.CON
// (definitions_reader.h) and NAMES.H (names_writer.h, or names_comparison.h
// for a check). The list answers whether a file is open already, and
// close_all() closes everything on it when the program ends.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_system.h"

namespace korvidal::textfile {

// One open file as the list sees it.
class OpenFile {
 public:
  // Writes out what is still buffered, closes the file and takes it off
  // the list; raises the run-time error of a failed request after the
  // file is off the list or has nothing left to write.
  virtual void close() = 0;

  virtual const std::string& full_path() const = 0;
  virtual const host::FileIdentity& identity() const = 0;

 protected:
  ~OpenFile() = default;
};

class OpenFiles {
 public:
  explicit OpenFiles(host::FileSystem& files) : files_(files) {}
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  host::FileSystem& files() const { return files_; }

  // True when an open file is the file `identity` (when known) or has the
  // same full path.
  bool holds(const std::optional<host::FileIdentity>& identity, const std::string& full_path) const;

  // Where `name` is found in the current folder (file_name.h): its full
  // path and its directory entry. Raises 55 "File already open" when an
  // open file is that same file, whatever name or link leads to it, so that
  // DEFS.CON is never taken for NAMES.H.
  struct Found {
    std::string full_path;
    std::string entry;
  };
  Found find_not_open(std::string_view name) const;

  // `file` has been opened / closed.
  void add(OpenFile& file);
  void remove(const OpenFile& file);

  // Closes every open file, the first opened first.
  void close_all();

  // For a reader or writer torn down while its file is still open (tests,
  // or after close_all() gave up for want of memory): the handle goes back
  // to the system, nothing more is written, and a close that fails even
  // here is left to the end of the process.
  void close_quietly(host::FileHandle handle) const;

  bool empty() const { return count_ == 0; }

 private:
  host::FileSystem& files_;
  std::array<OpenFile*, 2> open_{};
  std::size_t count_ = 0;
};

}  // namespace korvidal::textfile
