/*
 * Keeps a set of files in memory and answers open, create, read, write, cut and close requests on
 * them. A name leads to a serial number and the serial number to the bytes, so several names can
 * share one file. These requests pass through injected(), which may plan a failure for them, then
 * do their work, and finally leave one text line in the event log through record(). log() and
 * log_of() rebuild the request records by parsing those lines, so the written form and the parser
 * have to change together. Listing a directory and identifying a file leave no event.
 */
#include "host/memory/memory_file_system.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string_view>

namespace korvidal::host::memory {

// These texts are written into the log and matched again by parse_file_event(). None may equal
// another followed by a space and more words: with both "open" and "open for reading", the shorter
// one could match first and leave the rest in the file name.
const char* request_name(Request request) {
  switch (request) {
    case Request::kOpenRead: return "open for reading";
    case Request::kOpenWrite: return "open for writing";
    case Request::kCreate: return "create";
    case Request::kRead: return "read";
    case Request::kWrite: return "write";
    case Request::kCut: return "cut";
    case Request::kClose: return "close";
  }
  return "?";
}

// own_log_ has to be declared before events_ in the class, since members are initialised in order
// of declaration and events_ is set up from *own_log_.
MemoryFileSystem::MemoryFileSystem() : own_log_(std::make_unique<EventLog>()), events_(*own_log_) {}

MemoryFileSystem::MemoryFileSystem(EventLog& log) : events_(log) {}

void MemoryFileSystem::record(const RequestRecord& done) {
  // Built by appending: GCC 12 at -O3 takes a chain of + for overlapping
  // copies.
  std::string event = "files: ";
  event.append(request_name(done.request)).append(" ").append(done.name);
  if (done.request == Request::kRead || done.request == Request::kWrite) {
    event.append(" ").append(std::to_string(done.asked)).append(" -> ").append(std::to_string(done.done));
  } else if (done.request == Request::kCut && done.asked != 0) {
    // A cut to length 0 is logged without a number; the parser then leaves the length at 0.
    event.append(" to ").append(std::to_string(done.asked));
  }
  if (done.failure != FileCondition::kNone) event.append(": ").append(condition_name(done.failure));
  events_.note(std::move(event));
}

// Adding a name that exists already gives it a new file with a new serial number; other names
// linked to the old file keep the old bytes.
void MemoryFileSystem::add_file(const std::string& name, const std::string& bytes, FileKind kind) {
  std::uint64_t serial = next_serial_++;
  files_[serial] = File{bytes, kind, serial};
  names_[name] = serial;
}

// Both names now hold the same serial number, so a write through one shows through the other. An
// unknown target throws std::out_of_range, and the new name is not entered.
void MemoryFileSystem::add_link(const std::string& name, const std::string& target) {
  names_[name] = names_.at(target);
}

// Takes away the name alone, so a file with a second link stays reachable by it. Open handles find
// their file by name at each request, so a name must remain while a handle on it is in use.
void MemoryFileSystem::remove_file(const std::string& name) { names_.erase(name); }

void MemoryFileSystem::set_current_directory(std::optional<std::string> directory) {
  directory_ = std::move(directory);
}

// Plans one failure for this pair of request and name. With a skip of 2, two such requests pass
// and the third fails.
void MemoryFileSystem::fail_next(Request request, const std::string& name, FileCondition condition, int skip) {
  faults_.push_back(Fault{request, name, condition, skip});
}

// The allowance is shared by writes to all files and is used up as bytes are accepted; overwriting
// old bytes costs as much as adding new ones.
void MemoryFileSystem::limit_space(std::size_t bytes, FileCondition why) {
  space_left_ = bytes;
  short_write_reason_ = why;
}

bool MemoryFileSystem::exists(const std::string& name) const { return names_.count(name) != 0; }

std::string MemoryFileSystem::contents(const std::string& name) const { return files_.at(names_.at(name)).bytes; }

namespace {

constexpr std::string_view kFilesLabel = "files: ";

// The request that a file event of the log stands for; the reverse of
// record().
RequestRecord parse_file_event(std::string_view event) {
  event.remove_prefix(kFilesLabel.size());
  RequestRecord r{};
  for (Request request : {Request::kOpenRead, Request::kOpenWrite, Request::kCreate, Request::kRead,
                          Request::kWrite, Request::kCut, Request::kClose}) {
    std::string_view name = request_name(request);
    if (event.starts_with(name) && event.size() > name.size() && event[name.size()] == ' ') {
      r.request = request;
      event.remove_prefix(name.size() + 1);
      break;
    }
  }
  // A failure comes last, after ": " (no condition name holds one).
  if (std::size_t colon = event.rfind(": "); colon != std::string_view::npos) {
    std::string_view condition = event.substr(colon + 2);
    // Text after the colon that matches no condition stays part of the name. A condition numbered
    // above kUnknown would not be found here.
    for (int value = static_cast<int>(FileCondition::kNone); value <= static_cast<int>(FileCondition::kUnknown);
         ++value) {
      if (condition == condition_name(static_cast<FileCondition>(value))) {
        r.failure = static_cast<FileCondition>(value);
        event = event.substr(0, colon);
        break;
      }
    }
  }
  // Each call also shortens the event by what it took, so the calls must run from the last number
  // to the first.
  auto number_after = [&](std::string_view mark) -> std::optional<std::size_t> {
    std::size_t at = event.rfind(mark);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t value = std::stoul(std::string(event.substr(at + mark.size())));
    event = event.substr(0, at);
    return value;
  };
  if (r.request == Request::kRead || r.request == Request::kWrite) {
    r.done = number_after(" -> ").value_or(0);
    r.asked = number_after(" ").value_or(0);
  } else if (r.request == Request::kCut) {
    if (event.find(" to ") != std::string_view::npos) r.asked = number_after(" to ").value_or(0);
  }
  r.name = std::string(event);
  return r;
}

}  // namespace

std::vector<RequestRecord> MemoryFileSystem::log() const {
  std::vector<RequestRecord> out;
  for (const std::string& event : events_.events()) {
    if (event.starts_with(kFilesLabel)) out.push_back(parse_file_event(event));
  }
  return out;
}

std::vector<RequestRecord> MemoryFileSystem::log_of(Request request) const {
  std::vector<RequestRecord> out;
  for (RequestRecord& r : log()) {
    if (r.request == request) out.push_back(std::move(r));
  }
  return out;
}

// Gives the position of the first open handle with this name, which writes and cuts move too; once
// the file is closed the answer is 0.
std::size_t MemoryFileSystem::bytes_read_from(const std::string& name) const {
  for (const auto& [handle, open] : handles_) {
    if (open.name == name) return open.position;
  }
  return 0;
}

FileCondition MemoryFileSystem::injected(Request request, const std::string& name) {
  // The hook runs before the planned failures are searched, so it can still plan one for this very
  // request or change the files it will meet.
  if (before_request) before_request(request, name);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->request != request || it->name != name) continue;
    if (it->skip > 0) {
      --it->skip;
      // Only the first matching entry counts down; later ones for the same pair wait until it is
      // used up. Skips of 0 and 1 thus fail the first and third requests.
      return FileCondition::kNone;
    }
    FileCondition condition = it->condition;
    faults_.erase(it);
    return condition;
  }
  return FileCondition::kNone;
}

MemoryFileSystem::File& MemoryFileSystem::file_of(FileHandle handle) {
  return files_.at(names_.at(handles_.at(handle).name));
}

const std::string& MemoryFileSystem::name_of(FileHandle handle) { return handles_.at(handle).name; }

std::optional<std::string> MemoryFileSystem::current_directory() { return directory_; }

bool MemoryFileSystem::list_current_directory(DirectoryEntryVisitor& visitor) {
  std::size_t passed = 0;
  // Last name first: callers must not rely on any order.
  for (auto it = names_.rbegin(); it != names_.rend(); ++it) {
    // With a limit of 2 and five names, the visitor gets two names before the listing fails. With
    // fewer names than the limit it gets them all, and the listing still fails.
    if (listing_fault_ != ListingFault::kNone && passed == listing_fails_after_) break;
    visitor.entry(it->first);
    ++passed;
  }
  if (listing_fault_ == ListingFault::kOutOfMemory) throw std::bad_alloc();
  return listing_fault_ == ListingFault::kNone;
}

std::optional<FileIdentity> MemoryFileSystem::identify(const std::string& name) {
  auto it = names_.find(name);
  if (it == names_.end()) return std::nullopt;
  return FileIdentity{1, it->second};
}

FileOpen MemoryFileSystem::open(Request request, const std::string& name) {
  FileOpen result;
  // A planned failure goes before the checks for a missing file or a directory. The name is looked
  // up only afterwards, so a file added by the hook is found.
  result.failure = injected(request, name);
  auto it = names_.find(name);
  if (result.failure == FileCondition::kNone) {
    if (it == names_.end()) {
      result.failure = FileCondition::kFileMissing;
    } else if (files_.at(it->second).kind == FileKind::kDirectory) {
      result.failure = FileCondition::kAccessRefused;
    }
  }
  record(RequestRecord{request, name, 0, 0, result.failure});
  if (!result.ok()) return result;
  result.handle = next_handle_++;
  result.kind = files_.at(it->second).kind;
  result.identity = FileIdentity{1, it->second};
  // Opening starts at position 0 and keeps the old bytes, for writing too; a shorter new text
  // needs cut_to_length() to drop the old tail.
  handles_[result.handle] = OpenFile{name, 0};
  return result;
}

FileOpen MemoryFileSystem::open_for_reading(const std::string& name) { return open(Request::kOpenRead, name); }

FileOpen MemoryFileSystem::open_for_writing(const std::string& name) { return open(Request::kOpenWrite, name); }

FileCondition MemoryFileSystem::create_empty(const std::string& name) {
  FileCondition failure = injected(Request::kCreate, name);
  record(RequestRecord{Request::kCreate, name, 0, 0, failure});
  // An existing file keeps its bytes, and the request still succeeds.
  if (failure == FileCondition::kNone && !exists(name)) add_file(name, "");
  return failure;
}

BlockRead MemoryFileSystem::read_block(FileHandle handle, std::span<std::uint8_t> into) {
  const std::string& name = name_of(handle);
  BlockRead result;
  result.failure = injected(Request::kRead, name);
  if (result.failure == FileCondition::kNone) {
    OpenFile& open_file = handles_.at(handle);
    const std::string& bytes = file_of(handle).bytes;
    // The position can lie beyond the end, for instance after a cut through another handle; the
    // unsigned subtraction would then wrap to a huge count.
    std::size_t available = bytes.size() > open_file.position ? bytes.size() - open_file.position : 0;
    result.count = std::min(available, into.size());
    if (read_limit_) result.count = std::min(result.count, *read_limit_);
    for (const BadSpot& spot : bad_spots_) {
      // The first comparison keeps the subtraction from wrapping. With a bad spot at 10, a read of
      // 8 from 0 succeeds and the next 8 from position 8 fail, since 10 - 8 is below 8. The
      // position stays at 8, so a repeated read fails again.
      if (spot.name == name && spot.offset >= open_file.position &&
          spot.offset - open_file.position < result.count) {
        result.failure = spot.condition;
        result.count = 0;
        break;
      }
    }
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(open_file.position), result.count, into.begin());
    open_file.position += result.count;
  }
  record(RequestRecord{Request::kRead, name, into.size(), result.count, result.failure});
  return result;
}

BlockWrite MemoryFileSystem::write_block(FileHandle handle, std::span<const std::uint8_t> bytes) {
  const std::string& name = name_of(handle);
  BlockWrite result;
  result.failure = injected(Request::kWrite, name);
  if (result.failure == FileCondition::kNone) {
    result.accepted = bytes.size();
    // With 100 bytes left, a write of 134 stores the first 100 and reports the failure as well;
    // the next write that is not empty is accepted for 0 bytes.
    if (space_left_ && *space_left_ < bytes.size()) {
      result.accepted = *space_left_;
      result.failure = short_write_reason_;
    }
    if (space_left_) *space_left_ -= result.accepted;
    File& file = file_of(handle);
    OpenFile& open_file = handles_.at(handle);
    // Other kinds of file accept the bytes and move the position, but store nothing.
    if (file.kind == FileKind::kRegular) {
      if (file.bytes.size() < open_file.position + result.accepted) {
        file.bytes.resize(open_file.position + result.accepted);
      }
      std::copy_n(bytes.begin(), result.accepted,
                  file.bytes.begin() + static_cast<std::ptrdiff_t>(open_file.position));
    }
    open_file.position += result.accepted;
  }
  record(RequestRecord{Request::kWrite, name, bytes.size(), result.accepted, result.failure});
  return result;
}

FileCondition MemoryFileSystem::cut_to_length(FileHandle handle, std::uint64_t length) {
  const std::string& name = name_of(handle);
  FileCondition failure = injected(Request::kCut, name);
  std::string& bytes = file_of(handle).bytes;
  if (failure == FileCondition::kNone) {
    // A cut can only shorten. This throw comes before record(), so such a call leaves no event.
    if (length > bytes.size()) throw std::logic_error("cut to a length beyond the end of the file");
    bytes.resize(static_cast<std::size_t>(length));
    // The next write through this handle continues at the new end.
    handles_.at(handle).position = static_cast<std::size_t>(length);
  }
  record(RequestRecord{Request::kCut, name, static_cast<std::size_t>(length), 0, failure});
  return failure;
}

FileCondition MemoryFileSystem::close(FileHandle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) throw std::logic_error("close of a handle that is not open");
  // A copy, because the name is still needed for the event after the handle's entry is erased.
  std::string name = it->second.name;
  FileCondition failure = injected(Request::kClose, name);
  handles_.erase(it);  // given back whether the close fails or not
  record(RequestRecord{Request::kClose, name, 0, 0, failure});
  return failure;
}

}  // namespace korvidal::host::memory
