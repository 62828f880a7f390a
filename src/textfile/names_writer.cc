#include "textfile/names_writer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

#include "errors/run_time_error.h"
#include "textfile/file_errors.h"

namespace korvidal::textfile {
namespace {

using host::FileCondition;
using host::FileOpen;

// Opens NAMES.H: the existing entry for writing, or a new one created, closed
// and opened again.
FileOpen open_or_create(host::FileSystem& files, const std::string& entry) {
  FileOpen opened = files.open_for_writing(entry);
  if (opened.ok()) return opened;
  if (opened.failure != FileCondition::kFileMissing)
    errors::raise_run_time_error(file_error(FileRequest::kOpenNames, opened.failure));

  FileCondition created = files.create_empty(entry);
  if (created != FileCondition::kNone)
    errors::raise_run_time_error(file_error(FileRequest::kCreateNames, created));
  opened = files.open_for_writing(entry);
  if (!opened.ok()) errors::raise_run_time_error(file_error(FileRequest::kReopenNames, opened.failure));
  return opened;
}

}  // namespace

NamesWriter::~NamesWriter() {
  if (handle_ != host::kNoHandle) close_quietly(files_, handle_);
}

void NamesWriter::open(std::string_view name) {
  // DEFS.CON is never cut while it is read: 55 before any request on it.
  Found found = find_not_open(name, files_, definitions_);
  FileOpen opened = open_or_create(files_, found.entry);
  handle_ = opened.handle;
  kind_ = opened.kind;
  identity_ = opened.identity;
  full_path_ = std::move(found.full_path);
  fill_ = 0;
  truncate_pending_ = true;
  length_ = 0;
}

// Passes the buffer to the file in one write request. The fill count and the
// truncate-pending mark are cleared before their requests, so nothing that
// failed is tried again. The cut belongs to the first write-out: when it
// fails, the block goes with it, as with a failed write, so that no new
// byte lands over the old contents and a later close() writes nothing.
void NamesWriter::flush() {
  std::size_t count = fill_;
  fill_ = 0;
  if (truncate_pending_) {
    truncate_pending_ = false;
    // Only an ordinary file has old contents to cut; a device takes bytes.
    if (kind_ == host::FileKind::kRegular) {
      FileCondition cut = files_.cut_to_length(handle_, 0);
      if (cut != FileCondition::kNone) errors::raise_run_time_error(file_error(FileRequest::kTransfer, cut));
    }
  }
  if (count == 0) return;
  host::BlockWrite written = files_.write_block(handle_, std::span(buffer_.data(), count));
  bool short_write = written.accepted < count &&
                     (written.failure == FileCondition::kNone || written.failure == FileCondition::kNoRoom);
  if (short_write) {
    // The file keeps what was accepted; it is closed and the rest of the
    // output is gone with the buffer.
    files_.close(handle_);
    handle_ = host::kNoHandle;
    errors::raise_run_time_error(errors::error::kDiskFull);
  }
  if (written.failure != FileCondition::kNone) {
    // A refused request leaves none of its bytes behind: the part the file
    // took before the failure is cut off again, so no piece of a block sits
    // after the last whole one. The failure of the write is what is
    // reported, whether this cut works or not.
    if (written.accepted > 0 && kind_ == host::FileKind::kRegular) files_.cut_to_length(handle_, length_);
    errors::raise_run_time_error(file_error(FileRequest::kTransfer, written.failure));
  }
  length_ += written.accepted;
}

// The same as storing each byte in turn, writing the buffer out first
// whenever a byte arrives while there is no room.
void NamesWriter::put(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t n = std::min(bytes.size(), room_for_next_byte());
    std::memcpy(buffer_.data() + fill_, bytes.data(), n);
    fill_ += n;
    bytes.remove_prefix(n);
  }
}

// The room for the bytes about to arrive: a full buffer goes out first, as
// the next byte arrives. Never 0, so put() always moves on.
std::size_t NamesWriter::room_for_next_byte() {
  if (room() == 0) flush();
  return room();
}

// A line that does not fit the buffer: byte by byte as far as the moments
// of the write-outs go.
void NamesWriter::write_line_across_blocks(std::string_view prefix, std::string_view text) {
  put(prefix);
  put(text);
  put("\r\n");
}

void NamesWriter::close() {
  if (handle_ == host::kNoHandle) return;
  flush();
  FileCondition closed = files_.close(handle_);
  handle_ = host::kNoHandle;
  if (closed != FileCondition::kNone) errors::raise_run_time_error(file_error(FileRequest::kTransfer, closed));
}

}  // namespace korvidal::textfile
