/*
 * Turns file calls into numbered requests to the page and the page's replies into handles, counts
 * and file conditions. Written bytes wait in one batch that belongs to one handle at a time;
 * write_block fills it and send_batch empties it. Reading, cutting and closing send that handle's
 * batch first, so the page sees the requests in the order the program made them. A refused batch
 * is reported by the call that sent it.
 */
#include "host/web/web_file_system.h"

#include <algorithm>
#include <array>

#include "host/web/dom_conditions.h"

namespace korvidal::host::web {
namespace {

// The longest name an entry of the folder may have here; longer ones are
// cut, and so match no name the program looks for.
constexpr std::size_t kNameRoom = 1024;

FileCondition failure_of(const FileReply& reply) {
  return reply.failure.empty() ? FileCondition::kNone : condition_of_dom_error(reply.failure);
}

FileIdentity unknown_identity() {
  FileIdentity identity;
  identity.serial_known = false;
  return identity;
}

}  // namespace

FileOpen WebFileSystem::open(FileOp op, const std::string& name) {
  FileReply reply = request(op, name);
  FileOpen opened;
  opened.identity = unknown_identity();
  opened.failure = failure_of(reply);
  // The handle is set only on success; a failed open keeps FileOpen's default.
  if (opened.ok()) opened.handle = static_cast<FileHandle>(reply.value);
  return opened;
}

std::optional<std::string> WebFileSystem::current_directory() {
  std::array<std::uint8_t, kNameRoom> name{};
  FileReply reply = request(FileOp::kDirectory, {}, kNoHandle, name);
  // On success the value is the name's length in bytes, and only that much of the buffer is used.
  if (!reply.failure.empty() || reply.value < 0) return std::nullopt;
  std::string folder(1, '/');
  folder.append(name.begin(), name.begin() + reply.value);
  return folder;
}

bool WebFileSystem::list_current_directory(DirectoryEntryVisitor& visitor) {
  if (!request(FileOp::kListStart).failure.empty()) return false;
  std::array<std::uint8_t, kNameRoom> name{};
  for (;;) {
    FileReply reply = request(FileOp::kListNext, {}, kNoHandle, name);
    if (!reply.failure.empty()) return false;
    if (reply.value < 0) return true;
    // The view points into a buffer that the next request refills, so a visitor must copy a name
    // it wants to keep. A listing that fails midway returns false after some entries were already
    // visited.
    visitor.entry(
        std::string_view(reinterpret_cast<const char*>(name.data()), static_cast<std::size_t>(reply.value)));
  }
}

std::optional<FileIdentity> WebFileSystem::identify(const std::string& name) {
  FileReply reply = request(FileOp::kIdentify, name);
  // A file (0) and a folder (1) both count as found; a failed request looks the same as a missing
  // name.
  if (!reply.failure.empty() || reply.value < 0) return std::nullopt;
  return unknown_identity();
}

FileOpen WebFileSystem::open_for_reading(const std::string& name) { return open(FileOp::kOpenRead, name); }

FileOpen WebFileSystem::open_for_writing(const std::string& name) { return open(FileOp::kOpenWrite, name); }

FileCondition WebFileSystem::create_empty(const std::string& name) {
  return failure_of(request(FileOp::kCreate, name));
}

FileCondition WebFileSystem::send_batch(FileHandle handle) {
  if (handle != batch_handle_ || batch_.empty()) return FileCondition::kNone;
  FileReply reply = request(FileOp::kWrite, {}, handle, batch_);
  std::size_t offered = batch_.size();
  // Emptied whatever the answer was, so refused bytes are not sent a second time.
  batch_.clear();
  FileCondition failure = failure_of(reply);
  // A page that takes fewer bytes than offered, without an error, counts as a full disk.
  if (failure == FileCondition::kNone && static_cast<std::size_t>(reply.value) < offered)
    failure = FileCondition::kNoRoom;
  return failure;
}

BlockRead WebFileSystem::read_block(FileHandle handle, std::span<std::uint8_t> into) {
  if (FileCondition failure = send_batch(handle); failure != FileCondition::kNone) return BlockRead{0, failure};
  FileReply reply = request(FileOp::kRead, {}, handle, into);
  FileCondition failure = failure_of(reply);
  if (failure != FileCondition::kNone) return BlockRead{0, failure};
  return BlockRead{static_cast<std::size_t>(reply.value), FileCondition::kNone};
}

BlockWrite WebFileSystem::write_block(FileHandle handle, std::span<const std::uint8_t> bytes) {
  // The batch holds one handle's bytes, so those of the previous handle go out before this one
  // takes it over. At the very first write there are none.
  if (handle != batch_handle_) {
    if (FileCondition failure = send_batch(batch_handle_); failure != FileCondition::kNone)
      return BlockWrite{0, failure};
    batch_handle_ = handle;
    largest_write_ = 0;
  }
  // Zero means that this handle has written no bytes yet. With writes of 512, 512 and 100 bytes
  // the first goes at once, the second waits, and the third, being shorter than 512, takes the
  // second along.
  bool first = largest_write_ == 0;
  bool last = bytes.size() < largest_write_;
  largest_write_ = std::max(largest_write_, bytes.size());
  batch_.insert(batch_.end(), bytes.begin(), bytes.end());
  if (first || last || batch_.size() >= kBatchSize) {
    // The bytes of the batch that went before are lost with this block:
    // none of them is in the file.
    if (FileCondition failure = send_batch(handle); failure != FileCondition::kNone) return BlockWrite{0, failure};
  }
  return BlockWrite{bytes.size(), FileCondition::kNone};
}

FileCondition WebFileSystem::cut_to_length(FileHandle handle, std::uint64_t length) {
  // Bytes sent after the cut would make the file grow again.
  if (FileCondition failure = send_batch(handle); failure != FileCondition::kNone) return failure;
  return failure_of(request(FileOp::kCut, {}, handle, {}, static_cast<double>(length)));
}

FileCondition WebFileSystem::close(FileHandle handle) {
  FileCondition sent = send_batch(handle);
  // Makes the next write start afresh with largest_write_ at 0, even if a new file is given the
  // same handle number.
  if (handle == batch_handle_) batch_handle_ = kNoHandle;
  FileCondition closed = failure_of(request(FileOp::kClose, {}, handle));
  // The file is closed even when the batch was refused, and the batch's failure, being the earlier
  // one, is returned.
  return sent != FileCondition::kNone ? sent : closed;
}

}  // namespace korvidal::host::web
