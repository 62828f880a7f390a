// The file system of a POSIX host: names are taken in the current directory.
#pragma once

#include "host/file_system.h"

namespace korvidal::host::posix {

class PosixFileSystem final : public FileSystem {
 public:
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
};

}  // namespace korvidal::host::posix
