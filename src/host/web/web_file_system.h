// The files of the page: one folder that the page's file store holds (the
// one chosen file as DEFS.CON, or a folder the user opened), reached
// through the page. Names are compared as the store compares them; the
// failures the browser reports become the file conditions they stand for
// on disk.
//
// Each request is a call into the page, and for a folder a round trip to
// the browser's file, so written bytes go to the page in batches: when a
// batch is full, at a file's first write, and at a write shorter than
// those before it (a writer's last block), so that a full disk or quota
// still fails a write, as on disk, and seldom the close; before any other
// request on the file too.
#pragma once

#include <cstddef>
#include <vector>

#include "host/file_system.h"

namespace korvidal::host::web {

class WebFileSystem final : public FileSystem {
 public:
  std::optional<std::string> current_directory() override;
  bool list_current_directory(DirectoryEntryVisitor& visitor) override;
  // The store has no file serials and no links: two names are one file
  // only when they are one name, which the full paths tell.
  std::optional<FileIdentity> identify(const std::string& name) override;
  FileOpen open_for_reading(const std::string& name) override;
  FileOpen open_for_writing(const std::string& name) override;
  FileCondition create_empty(const std::string& name) override;
  BlockRead read_block(FileHandle handle, std::span<std::uint8_t> into) override;
  BlockWrite write_block(FileHandle handle, std::span<const std::uint8_t> bytes) override;
  FileCondition cut_to_length(FileHandle handle, std::uint64_t length) override;
  FileCondition close(FileHandle handle) override;

  static constexpr std::size_t kBatchSize = 1 << 20;

 private:
  // Sends the waiting bytes of `handle`'s batch, if any; what became of
  // them.
  FileCondition send_batch(FileHandle handle);

  FileHandle batch_handle_ = kNoHandle;
  std::vector<std::uint8_t> batch_;
  std::size_t largest_write_ = 0;  // of batch_handle_'s writes
};

}  // namespace korvidal::host::web
