// The names writer: NAMES.H opened for writing, lines turned into bytes
// through a 512-byte write buffer, written out when the program ends.
//
// An existing NAMES.H is reused in place and keeps its old contents until
// the first write-out, which cuts it to length zero first. The buffer goes
// to the file only when a byte arrives while it is full, and its last 1 to
// 512 bytes at close(); nothing is added when the file is closed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "textfile/open_files.h"

namespace korvidal::textfile {

class NamesWriter final : public OpenFile {
 public:
  static constexpr std::size_t kBufferSize = 512;

  // NAMES.H is never opened when it is the file `definitions` has open.
  NamesWriter(host::FileSystem& files, const OpenFile& definitions) : files_(files), definitions_(definitions) {}
  ~NamesWriter();
  NamesWriter(const NamesWriter&) = delete;
  NamesWriter& operator=(const NamesWriter&) = delete;

  // Opens `name` for writing, creating it when it does not exist. Raises 55
  // when an open file is the same file, and the run-time error of any
  // failure to open or create it.
  void open(std::string_view name);

  // Appends `prefix`, then `text`, then CR LF to the output.
  void write_line(std::string_view prefix, std::string_view text) {
    std::size_t length = prefix.size() + text.size() + 2;
    if (length > room()) {
      write_line_across_blocks(prefix, text);
      return;
    }
    // The whole line fits the room: no block is due within it.
    // The prefix is a byte or none, too short to be worth a call of memcpy.
    std::uint8_t* to = buffer_.data() + fill_;
    for (char byte : prefix) *to++ = static_cast<std::uint8_t>(byte);
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    to += text.size();
    to[0] = 0x0D;
    to[1] = 0x0A;
    fill_ += length;
  }
  void write_line(std::string_view text) { write_line({}, text); }

  // Writes out what the buffer holds (cutting the old contents away first,
  // the first time) and closes the file; does nothing when it is not open.
  // After a short write (61) the file is closed already; after another
  // failure the buffer is empty, so the next close() writes nothing more.
  void close();

  bool is_open() const override { return handle_ != host::kNoHandle; }

  const std::string& full_path() const override { return full_path_; }
  const host::FileIdentity& identity() const override { return identity_; }

 private:
  // How many bytes may still arrive before a block goes out. A block goes
  // out only when a byte arrives while the buffer is full, that is, with no
  // room left: a line that ends exactly at the end of the buffer leaves the
  // block there until the next byte. Both ways of writing a line ask this.
  std::size_t room() const { return kBufferSize - fill_; }
  std::size_t room_for_next_byte();

  void write_line_across_blocks(std::string_view prefix, std::string_view text);
  void flush();
  void put(std::string_view bytes);

  host::FileSystem& files_;
  const OpenFile& definitions_;
  host::FileHandle handle_ = host::kNoHandle;
  host::FileKind kind_ = host::FileKind::kRegular;
  host::FileIdentity identity_;
  std::string full_path_;

  std::array<std::uint8_t, kBufferSize> buffer_{};
  std::size_t fill_ = 0;
  bool truncate_pending_ = true;
  std::uint64_t length_ = 0;  // bytes placed in the file since the cut
};

}  // namespace korvidal::textfile
