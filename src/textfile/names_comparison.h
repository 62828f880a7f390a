// NAMES.H compared, never written: the lines a conversion would write are
// held against the bytes the file has now, as they come, through a
// 512-byte read buffer. The file is opened for reading only and no request
// that could change it (its bytes, its length, its modification time) is
// ever made.
//
// The file is found as the names writer finds it (the same lookup, the
// same refusal of a NAMES.H that is another name of an open file). A
// missing file is an answer, not a failure; every other failure to open or
// read it is the run-time error of the same failure of DEFS.CON. A file
// that is not an ordinary one (a FIFO, a device) is not read at all, so that
// no byte meant for another program is taken: it counts as differing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "textfile/open_files.h"

namespace korvidal::textfile {

enum class NamesState : std::uint8_t {
  kEqual,    // NAMES.H holds exactly the lines, nothing more
  kDiffers,  // some byte differs, or NAMES.H is shorter or longer
  kMissing,  // there is no NAMES.H
};

class NamesComparison final : public OpenFile {
 public:
  static constexpr std::size_t kBufferSize = 512;

  // NAMES.H is never opened when it is the file `definitions` has open.
  NamesComparison(host::FileSystem& files, const OpenFile& definitions)
      : files_(files), definitions_(definitions) {}
  ~NamesComparison();
  NamesComparison(const NamesComparison&) = delete;
  NamesComparison& operator=(const NamesComparison&) = delete;

  // Looks for `name` and opens it for reading when it is there. Raises 55
  // when an open file is the same file, and the run-time error of any other
  // failure to open it.
  void open(std::string_view name);

  // Compares `prefix`, then `text`, then CR LF with the next bytes of the
  // file; after the first difference nothing more is read.
  void write_line(std::string_view prefix, std::string_view text);
  void write_line(std::string_view text) { write_line({}, text); }

  // After the last line: whether the file held just those lines. Reads on
  // to tell whether anything follows them.
  NamesState finish();

  // The number, from 1, of the first line that differs, lines counted by
  // their line feeds as an editor counts them (a line the file has beyond
  // the last one compared counts too); 0 while none does.
  std::uint64_t first_differing_line() const { return differing_line_; }

  bool is_open() const override { return handle_ != host::kNoHandle; }

  // Gives the file back when it is open; there is nothing to write.
  void close();

  const std::string& full_path() const override { return full_path_; }
  const host::FileIdentity& identity() const override { return identity_; }

 private:
  void compare(std::string_view bytes);
  bool refill();
  void note_difference() { differing_line_ = line_feeds_ + 1; }

  host::FileSystem& files_;
  const OpenFile& definitions_;
  host::FileHandle handle_ = host::kNoHandle;
  host::FileIdentity identity_;
  std::string full_path_;
  bool missing_ = false;

  std::array<std::uint8_t, kBufferSize> buffer_{};
  std::size_t fill_ = 0;
  std::size_t position_ = 0;
  bool file_ended_ = false;
  std::uint64_t line_feeds_ = 0;      // in the bytes found equal so far
  std::uint64_t differing_line_ = 0;  // 0: no difference yet
};

}  // namespace korvidal::textfile
