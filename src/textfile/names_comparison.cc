/*
 * Streams the expected lines against the file through one buffer: compare() uses up held bytes,
 * and refill() replaces them once position_ reaches fill_. A nonzero differing_line_ acts as a
 * latch that turns later compares into no-ops, so the caller can keep passing lines. The order is
 * open(), the lines, finish(), then close(), since finish() may still have to read.
 */
#include "textfile/names_comparison.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "errors/run_time_error.h"
#include "textfile/file_errors.h"

namespace korvidal::textfile {

NamesComparison::~NamesComparison() {
  if (handle_ != host::kNoHandle) close_quietly(files_, handle_);
}

void NamesComparison::open(std::string_view name) {
  Found found = find_not_open(name, files_, definitions_);

  fill_ = 0;
  position_ = 0;
  line_feeds_ = 0;
  differing_line_ = 0;
  host::FileOpen opened = files_.open_for_reading(found.entry);
  missing_ = opened.failure == host::FileCondition::kFileMissing;
  if (missing_) {
    file_ended_ = true;
    return;
  }
  if (!opened.ok()) errors::raise_run_time_error(file_error(FileRequest::kOpenDefinitions, opened.failure));

  handle_ = opened.handle;
  identity_ = opened.identity;
  full_path_ = std::move(found.full_path);
  file_ended_ = opened.kind != host::FileKind::kRegular;
  if (file_ended_) note_difference();
}

void NamesComparison::write_line(std::string_view prefix, std::string_view text) {
  compare(prefix);
  compare(text);
  compare("\r\n");
}

// Line feeds of the equal part are counted as they pass: an item may hold
// line ends of its own (a quoted one), and an editor counts those too.
void NamesComparison::compare(std::string_view bytes) {
  while (differing_line_ == 0 && !bytes.empty()) {
    if (position_ == fill_ && !refill()) {
      note_difference();  // the file ends before the lines do
      return;
    }
    std::size_t n = std::min(bytes.size(), fill_ - position_);
    const std::uint8_t* held = buffer_.data() + position_;
    std::size_t equal = 0;
    // The byte loop needs no bound: it runs only when a mismatch is known to lie within n.
    if (std::memcmp(held, bytes.data(), n) == 0) {
      equal = n;
    } else {
      while (held[equal] == static_cast<std::uint8_t>(bytes[equal])) ++equal;
    }
    line_feeds_ += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.begin() + equal, '\n'));
    if (equal < n) {
      note_difference();
      return;
    }
    position_ += n;
    bytes.remove_prefix(n);
  }
}

bool NamesComparison::refill() {
  if (file_ended_) return false;
  host::BlockRead read = files_.read_block(handle_, std::span(buffer_.data(), buffer_.size()));
  if (read.failure != host::FileCondition::kNone)
    errors::raise_run_time_error(file_error(FileRequest::kTransfer, read.failure));
  fill_ = read.count;
  position_ = 0;
  // Only an empty read means the end; a short block does not.
  file_ended_ = read.count == 0;
  return !file_ended_;
}

NamesState NamesComparison::finish() {
  if (missing_) return NamesState::kMissing;
  // Bytes still held already prove the file longer; otherwise one more read must come back empty.
  if (differing_line_ == 0 && (position_ < fill_ || refill())) note_difference();  // more than the lines
  return differing_line_ == 0 ? NamesState::kEqual : NamesState::kDiffers;
}

void NamesComparison::close() {
  if (handle_ == host::kNoHandle) return;
  host::FileCondition closed = files_.close(handle_);
  // Cleared before the result is checked, so the destructor does not close again after a failed
  // close.
  handle_ = host::kNoHandle;
  if (closed != host::FileCondition::kNone)
    errors::raise_run_time_error(file_error(FileRequest::kTransfer, closed));
}

}  // namespace korvidal::textfile
