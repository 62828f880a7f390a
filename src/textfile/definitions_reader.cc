#include "textfile/definitions_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <span>

#include "errors/allocation_failure.h"
#include "errors/run_time_error.h"
#include "textfile/file_errors.h"
#include "textfile/file_name.h"

namespace korvidal::textfile {
namespace {

// What take() answers at the end of data.
constexpr int kEndOfData = -1;

constexpr std::uint64_t kEightSpaces = 0x0101010101010101 * kSpaceByte;

// How many of eight bytes, from the last back, are spaces, given the eight
// bytes with every space turned into a zero byte (their value ^ kEightSpaces).
int trailing_spaces(std::uint64_t eight_xor_spaces) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::countl_zero(eight_xor_spaces) / 8;
  } else {
    return std::countr_zero(eight_xor_spaces) / 8;
  }
}

}  // namespace

DefinitionsReader::~DefinitionsReader() {
  if (handle_ != host::kNoHandle) close_quietly(files_, handle_);
}

void DefinitionsReader::open(std::string_view name) {
  std::string full_path = resolve_full_path(name, files_);
  host::FileOpen opened = files_.open_for_reading(find_directory_entry(name, files_));
  if (!opened.ok()) errors::raise_run_time_error(file_error(FileRequest::kOpenDefinitions, opened.failure));

  handle_ = opened.handle;
  identity_ = opened.identity;
  full_path_ = std::move(full_path);
  // A character device is read a byte at a time, and a Ctrl-Z from it is
  // data like any other byte; everything else (a disk file, a pipe) ends at
  // its first Ctrl-Z. A regular file is read in large requests; a pipe, as
  // the rest, in blocks, since a read of one hands out what its writer has
  // written so far, request by request.
  bool character_device = opened.kind == host::FileKind::kCharacterDevice;
  request_size_ = character_device ? 1 : opened.kind == host::FileKind::kRegular ? kLargeRequest : kBlockSize;
  ctrl_z_ends_data_ = !character_device;
  next_offset_ = 0;
  blocks_until_ = 0;
  fill_ = 0;
  position_ = 0;
  data_remaining_ = true;
  byte_before_block_ = 0;
  bare_line_feed_seen_ = false;
}

void DefinitionsReader::close() {
  if (handle_ == host::kNoHandle) return;
  host::FileCondition closed = files_.close(handle_);
  handle_ = host::kNoHandle;
  if (closed != host::FileCondition::kNone)
    errors::raise_run_time_error(file_error(FileRequest::kTransfer, closed));
}

// The next byte from the read buffer, refilled a request at a time, or
// kEndOfData.
inline int DefinitionsReader::take() {
  if (!data_remaining_) return kEndOfData;
  if (position_ == fill_ && !refill()) return kEndOfData;
  int byte = buffer_[position_++];
  if (byte == kDataEndByte && ctrl_z_ends_data_) {
    --position_;
    data_remaining_ = false;
    return kEndOfData;
  }
  return byte;
}

host::BlockRead DefinitionsReader::request(std::size_t size) {
  return files_.read_block(handle_, std::span(buffer_.data(), size));
}

// A failed read delivers nothing and leaves the file where it was. When a
// large request fails, the failure may lie in any of its blocks, or in none
// that the conversion needs: its range is read again from its start a block
// at a time, each block only when the bytes before it are used up, so that
// the block that fails raises its error at the same point of the
// conversion, with the same bytes written before it, as with block-sized
// requests throughout, and a block after the end of the data is never asked
// for.
bool DefinitionsReader::refill() {
  if (fill_ > 0) byte_before_block_ = buffer_[fill_ - 1];
  std::size_t size = next_offset_ < blocks_until_ ? kBlockSize : request_size_;
  host::BlockRead read = request(size);
  if (read.failure != host::FileCondition::kNone && size > kBlockSize) {
    blocks_until_ = next_offset_ + size;
    read = request(kBlockSize);
  }
  if (read.failure != host::FileCondition::kNone)
    errors::raise_run_time_error(file_error(FileRequest::kTransfer, read.failure));
  next_offset_ += read.count;
  fill_ = read.count;
  buffer_[fill_] = 0;  // where run_length() stops
  position_ = 0;
  if (read.count == 0) {
    data_remaining_ = false;
    return false;
  }
  return true;
}

void DefinitionsReader::grow_item(std::size_t count) {
  if (count > kMaxGathered - gathered_) {
    // The bytes up to the limit count as gathered; the next one is too many.
    errors::raise_run_time_error(errors::error::kIllegalFunctionCall);
  }
  std::size_t needed = gathered_ + count;
  if (needed <= item_.size()) return;
  errors::on_allocation_failure(errors::error::kOutOfStringSpace, [&] {
    item_.resize(std::min(kMaxGathered, std::max({needed, 2 * item_.size(), std::size_t{256}})));
  });
}

inline void DefinitionsReader::gather(const std::uint8_t* bytes, std::size_t count) {
  make_room(count);
  std::memcpy(item_.data() + gathered_, bytes, count);
  gathered_ += count;
}

inline void DefinitionsReader::gather_byte(int byte) {
  make_room(1);
  item_[gathered_++] = static_cast<char>(byte);
}

// Takes over, unchanged, the bytes from the read buffer up to the first
// that the item treats in a way of its own, or the end of the buffer: each
// is a byte that take() would have delivered. Whatever ends the run is left
// for take().
//
// A run shorter than one step of the scan is copied as that whole step when
// the item has room for it: the bytes after the run are readable (the scan
// read them) and land past the gathered bytes, where nothing counts.
template <RunKind kind>
inline void DefinitionsReader::gather_run() {
  const std::uint8_t* first = buffer_.data() + position_;
  std::size_t count = run_length<kind>(first);
  if (count < kScanStep && item_.size() - gathered_ >= kScanStep) {
    std::memcpy(item_.data() + gathered_, first, kScanStep);
    gathered_ += count;
  } else {
    gather(first, count);
  }
  position_ += count;
}

// The usual end of a line, the line end and its line feed both in the
// buffer right after a run, taken at once, as take() would take them.
inline bool DefinitionsReader::took_line_end() {
  if (fill_ - position_ < 2 || buffer_[position_] != kLineEndByte || buffer_[position_ + 1] != kLineFeedByte) {
    return false;
  }
  position_ += 2;
  return true;
}

// Gathers a plain item from `byte` on.
inline DefinitionsReader::PlainEnd DefinitionsReader::gather_plain(int byte) {
  for (;;) {
    if (byte == kEndOfData) return PlainEnd::kAtEndOfData;
    ByteRole what = role<RunKind::kPlain>(static_cast<std::uint8_t>(byte));
    if (what == ByteRole::kGathered) [[likely]] {
      step_back();  // the run begins with it
      gather_run<RunKind::kPlain>();
      if (took_line_end()) return PlainEnd::kAfterLineEnd;
      byte = take();
      continue;
    }
    switch (what) {
      case ByteRole::kLineEnd: return PlainEnd::kAtCarriageReturn;
      case ByteRole::kSeparator: return PlainEnd::kAtComma;
      case ByteRole::kDropped: break;
      case ByteRole::kLineFeed:
        // Dropped with the line feeds after it, and with the line end that
        // may follow them: a line feed never ends an item.
        note_line_feed();
        do byte = take();
        while (byte == kLineFeedByte);
        if (byte == kLineEndByte) break;
        continue;
      case ByteRole::kEndsData:  // take() delivers it only from a character device: data
      case ByteRole::kGathered:
      case ByteRole::kGatheredOne:
      case ByteRole::kClosesQuote:
        gather_byte(byte);
        gather_run<RunKind::kPlain>();
        if (took_line_end()) return PlainEnd::kAfterLineEnd;
        break;
    }
    byte = take();
  }
}

// Gathers the text of a quoted item up to its closing quote or the end.
void DefinitionsReader::gather_quoted() {
  for (int byte = take(); byte != kEndOfData; byte = take()) {
    switch (role<RunKind::kQuoted>(static_cast<std::uint8_t>(byte))) {
      case ByteRole::kClosesQuote: return;
      case ByteRole::kDropped: break;
      case ByteRole::kGatheredOne:
        note_line_feed();
        gather_byte(byte);
        break;
      default:
        gather_byte(byte);
        gather_run<RunKind::kQuoted>();
        break;
    }
  }
}

// The line feed just taken is noted when the byte before it in the file is
// no carriage return: a file with Unix line ends. In a plain item a line
// feed after its carriage return never comes here (the carriage return
// ended the item and took it); in a quoted one it does.
void DefinitionsReader::note_line_feed() {
  std::uint8_t before = position_ >= 2 ? buffer_[position_ - 2] : byte_before_block_;
  if (before != kLineEndByte) bare_line_feed_seen_ = true;
}

// After a line end: a line feed directly after it belongs to it.
void DefinitionsReader::finish_line_end() {
  int byte = take();
  if (byte != kEndOfData && byte != kLineFeedByte) step_back();
}

// After a closing quote or the end of data: spaces, then what ends the item
// as it would end a plain one; anything else begins the next item.
void DefinitionsReader::finish_after_text() {
  int byte = take();
  while (byte == kSpaceByte) byte = take();
  if (byte == kEndOfData) return;
  switch (role<RunKind::kPlain>(static_cast<std::uint8_t>(byte))) {
    case ByteRole::kSeparator: return;
    case ByteRole::kLineEnd: finish_line_end(); return;
    default: step_back(); return;
  }
}

// The item within the gathered bytes: leading spaces, TABs and line feeds
// go; a leading quote keeps only what lies up to the next quote; otherwise
// trailing spaces go.
inline std::string_view DefinitionsReader::trimmed() const {
  const char* text = item_.data();
  std::size_t first = 0;
  std::size_t end = gathered_;
  while (first < end && blank(static_cast<std::uint8_t>(text[first])) != Blank::kNone) ++first;
  if (first == end) return {};
  if (text[first] == static_cast<char>(kQuoteByte)) {
    const void* close = std::memchr(text + first + 1, kQuoteByte, end - first - 1);
    std::size_t stop = close == nullptr ? end : static_cast<std::size_t>(static_cast<const char*>(close) - text);
    return {text + first + 1, stop - first - 1};
  }
  // Trailing spaces eight at a time, since define lines often end in runs
  // of them; the byte loop, for the shorter rest, stops at text[first] at
  // the latest.
  while (end - first >= 8) {
    std::uint64_t eight;
    std::memcpy(&eight, text + end - 8, sizeof eight);
    std::uint64_t other = eight ^ kEightSpaces;
    if (other != 0) {
      end -= static_cast<std::size_t>(trailing_spaces(other));
      break;
    }
    end -= 8;
  }
  while (text[end - 1] == static_cast<char>(kSpaceByte)) --end;
  return {text + first, end - first};
}

std::string_view DefinitionsReader::read_item() {
  int byte = take();
  while (byte == kSpaceByte) byte = take();
  if (byte == kEndOfData) errors::raise_run_time_error(errors::error::kInputPastEndOfFile);

  gathered_ = 0;
  if (byte == kQuoteByte) {
    gather_byte(byte);
    gather_quoted();
    finish_after_text();
  } else {
    switch (gather_plain(byte)) {
      case PlainEnd::kAtCarriageReturn: finish_line_end(); break;
      case PlainEnd::kAfterLineEnd: break;
      case PlainEnd::kAtComma: break;
      case PlainEnd::kAtEndOfData: finish_after_text(); break;
    }
  }
  return trimmed();
}

bool DefinitionsReader::end_of_data_at_buffer_end() {
  if (take() == kEndOfData) return true;
  step_back();
  return false;
}

}  // namespace korvidal::textfile
