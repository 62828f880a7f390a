// An in-memory file system for tests: files are byte vectors in one
// directory, any request can be made to fail with any condition, the space
// left for writing can be limited, and every request is recorded as an
// event of the host's log ("files: read DEFS.CON 512 -> 12", "files: close
// NAMES.H: write fault"), the one record of them; log() reads the file
// requests back from it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/file_system.h"
#include "host/memory/event_log.h"

namespace korvidal::host::memory {

// How a listing of the directory fails: refused (the listing reports that
// it could not be completed) or out of memory (std::bad_alloc thrown).
enum class ListingFault : std::uint8_t { kNone, kRefused, kOutOfMemory };

enum class Request : std::uint8_t { kOpenRead, kOpenWrite, kCreate, kRead, kWrite, kCut, kClose };

const char* request_name(Request request);

struct RequestRecord {
  Request request;
  std::string name;       // the file the request was about
  std::size_t asked = 0;  // bytes asked to read or offered to write; the length cut to
  std::size_t done = 0;   // bytes read or accepted
  FileCondition failure = FileCondition::kNone;
};

class MemoryFileSystem final : public FileSystem {
 public:
  // Alone, with a log of its own, or writing to the host's shared log.
  MemoryFileSystem();
  explicit MemoryFileSystem(EventLog& log);

  // ---- setting up ----
  void add_file(const std::string& name, const std::string& bytes, FileKind kind = FileKind::kRegular);
  // `name` becomes a second name of the existing file `target`.
  void add_link(const std::string& name, const std::string& target);
  void remove_file(const std::string& name);
  void set_current_directory(std::optional<std::string> directory);
  // The next request of this kind on `name` (after `skip` that succeed)
  // fails with `condition` and changes nothing; later ones succeed again.
  void fail_next(Request request, const std::string& name, FileCondition condition, int skip = 0);
  // A bad spot of the medium under `name`: every read that would deliver
  // the byte at `offset` fails with `condition`, delivers nothing and moves
  // nothing; reads that stop short of it or begin after it succeed.
  void fail_reads_at(const std::string& name, std::size_t offset, FileCondition condition) {
    bad_spots_.push_back(BadSpot{name, offset, condition});
  }
  // Every later listing of the directory fails so, after passing the first
  // `after` names (kNone: listings work again).
  void fail_listing(ListingFault fault, std::size_t after = 0) {
    listing_fault_ = fault;
    listing_fails_after_ = after;
  }
  // Writes accept at most this many more bytes in all; a write that does
  // not fit is accepted in part and reports `why`.
  void limit_space(std::size_t bytes, FileCondition why = FileCondition::kNoRoom);
  // Called at the start of every request with its kind and file name, before
  // anything is done: a test can make a request throw, as the host's own
  // allocation failing inside it would (std::bad_alloc).
  std::function<void(Request, const std::string&)> before_request;
  // Every read returns at most this many bytes, however many were asked
  // for, as a pipe or a slow device may.
  void limit_read_size(std::size_t bytes) { read_limit_ = bytes; }

  // ---- looking ----
  bool exists(const std::string& name) const;
  std::string contents(const std::string& name) const;
  // The file requests made so far, in order, read back from the log.
  std::vector<RequestRecord> log() const;
  std::vector<RequestRecord> log_of(Request request) const;
  // How far the open file `name` has been read (0 when it is not open).
  std::size_t bytes_read_from(const std::string& name) const;
  int open_handles() const { return static_cast<int>(handles_.size()); }

  // ---- FileSystem ----
  std::optional<std::string> current_directory() override;
  bool list_current_directory(DirectoryEntryVisitor& visitor) override;
  std::optional<FileIdentity> identify(const std::string& name) override;
  FileOpen open_for_reading(const std::string& name) override;
  FileOpen open_for_writing(const std::string& name) override;
  FileCondition create_empty(const std::string& name) override;
  BlockRead read_block(FileHandle handle, std::span<std::uint8_t> into) override;
  BlockWrite write_block(FileHandle handle, std::span<const std::uint8_t> bytes) override;
  FileCondition cut_to_length(FileHandle handle, std::uint64_t length) override;
  FileCondition close(FileHandle handle) override;

 private:
  struct File {
    std::string bytes;
    FileKind kind = FileKind::kRegular;
    std::uint64_t serial = 0;
  };
  struct OpenFile {
    std::string name;
    std::size_t position = 0;
  };
  struct Fault {
    Request request;
    std::string name;
    FileCondition condition;
    int skip;
  };

  struct BadSpot {
    std::string name;
    std::size_t offset;
    FileCondition condition;
  };

  FileCondition injected(Request request, const std::string& name);
  void record(const RequestRecord& done);
  FileOpen open(Request request, const std::string& name);
  File& file_of(FileHandle handle);
  const std::string& name_of(FileHandle handle);

  std::unique_ptr<EventLog> own_log_;
  EventLog& events_;
  std::map<std::string, std::uint64_t> names_;  // name -> serial
  std::map<std::uint64_t, File> files_;         // serial -> file
  std::map<FileHandle, OpenFile> handles_;
  std::vector<Fault> faults_;
  std::vector<BadSpot> bad_spots_;
  std::optional<std::string> directory_ = "/game";
  std::optional<std::size_t> space_left_;
  std::optional<std::size_t> read_limit_;
  ListingFault listing_fault_ = ListingFault::kNone;
  std::size_t listing_fails_after_ = 0;
  FileCondition short_write_reason_ = FileCondition::kNoRoom;
  std::uint64_t next_serial_ = 1;
  FileHandle next_handle_ = 3;
};

}  // namespace korvidal::host::memory
