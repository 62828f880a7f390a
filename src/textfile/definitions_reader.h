// The definitions reader: DEFS.CON opened for reading and handed out one
// input item at a time.
//
// An item ends at a carriage return or a comma; a line feed never ends one;
// a leading double quote makes a quoted item that runs to the next double
// quote; leading spaces, TABs and line feeds and trailing spaces are
// trimmed; NUL bytes are dropped. The first Ctrl-Z byte of anything but a
// character device, or its physical end, is the end of data, which is never
// left again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "textfile/byte_scan.h"
#include "textfile/item_bytes.h"
#include "textfile/open_files.h"

namespace korvidal::textfile {

inline constexpr std::size_t kBlockSize = 512;

// A regular file is read in requests of this many bytes: the same bytes as
// requests of one block, in far fewer requests. A request of this size that
// fails is made again a block at a time from its start (see refill()).
inline constexpr std::size_t kLargeRequest = 64 * 1024;

// The longest item that may be gathered, counted before trimming: one less
// than the longest string.
inline constexpr std::size_t kMaxGathered = 32766;

class DefinitionsReader final : public OpenFile {
 public:
  explicit DefinitionsReader(host::FileSystem& files) : files_(files) {}
  ~DefinitionsReader();
  DefinitionsReader(const DefinitionsReader&) = delete;
  DefinitionsReader& operator=(const DefinitionsReader&) = delete;

  // Opens `name` for reading. Raises the run-time error of the failure
  // (53, 76, 75, 70, 68, 64, hardware errors).
  void open(std::string_view name);

  // The next item; its bytes stay valid until the next read_item(). Raises
  // 62 "Input past end of file" when none is left, 5 "Illegal function
  // call" for more than 32766 gathered bytes, 14 "Out of string space", and
  // the errors of a failed read.
  std::string_view read_item();

  // True when the end of data comes before any further byte; takes nothing.
  bool end_of_data_test() {
    // A byte waiting in the buffer that does not end the data answers at
    // once; the driver asks after every item.
    if (data_remaining_ && position_ < fill_ && (buffer_[position_] != kDataEndByte || !ctrl_z_ends_data_)) {
      return false;
    }
    return end_of_data_at_buffer_end();
  }

  bool is_open() const override { return handle_ != host::kNoHandle; }

  // Gives the file back when it is open; there is nothing to write.
  void close();

  const std::string& full_path() const override { return full_path_; }
  const host::FileIdentity& identity() const override { return identity_; }

  // Whether a byte examined so far was a line feed with no carriage return
  // right before it, as in a file with Unix line ends. Bytes never taken
  // (after a Ctrl-Z, after the last item read) do not count.
  bool bare_line_feed_seen() const { return bare_line_feed_seen_; }

  // Where the next byte is taken from, for tests that follow the reader
  // through the file: bytes read from the file and not yet taken.
  std::size_t bytes_waiting() const { return fill_ - position_; }

 private:
  // Where gathering a plain item stopped: at a carriage return (its line
  // end still to finish), after a carriage return and line feed, at a comma
  // (used up), or at the end of data.
  enum class PlainEnd : std::uint8_t { kAtCarriageReturn, kAfterLineEnd, kAtComma, kAtEndOfData };

  bool end_of_data_at_buffer_end();
  int take();
  void step_back() { --position_; }
  bool refill();
  host::BlockRead request(std::size_t size);
  template <RunKind kind>
  void gather_run();
  void gather_byte(int byte);
  void gather(const std::uint8_t* bytes, std::size_t count);
  // Room in item_ for `count` more gathered bytes; item_ never grows past
  // the limit, so a gather that fits needs no other check.
  void make_room(std::size_t count) {
    if (count > item_.size() - gathered_) grow_item(count);
  }
  void grow_item(std::size_t count);
  bool took_line_end();
  PlainEnd gather_plain(int byte);
  void gather_quoted();
  void note_line_feed();
  void finish_line_end();
  void finish_after_text();
  std::string_view trimmed() const;

  host::FileSystem& files_;
  host::FileHandle handle_ = host::kNoHandle;
  host::FileIdentity identity_;
  std::string full_path_;

  // A large request, then the NUL where scans stop and the bytes they may
  // overrun.
  std::array<std::uint8_t, kLargeRequest + 1 + kScanOverrun> buffer_{};
  // kLargeRequest for a regular file, a block for a FIFO and the rest, 1
  // for a character device: a byte at a time.
  std::size_t request_size_ = kBlockSize;
  // Where the next request begins, counted from the start of the file, and
  // where the range of a failed large request ends: up to there the file is
  // read a block at a time.
  std::uint64_t next_offset_ = 0;
  std::uint64_t blocks_until_ = 0;
  bool ctrl_z_ends_data_ = true;  // not on a character device
  std::size_t fill_ = 0;
  std::size_t position_ = 0;
  bool data_remaining_ = true;
  // The last byte of the block before the one in the buffer; 0 before the
  // first.
  std::uint8_t byte_before_block_ = 0;
  bool bare_line_feed_seen_ = false;

  // The gathered bytes of the current item are the first gathered_ bytes
  // of item_, which only grows.
  std::string item_;
  std::size_t gathered_ = 0;
};

}  // namespace korvidal::textfile
