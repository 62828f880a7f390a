// The file system of a Windows host: names are taken in the current
// directory of the current drive, handles are the system's file handles
// behind small numbers.
#pragma once

#include <vector>

#include "host/file_system.h"

namespace korvidal::host::windows {

class WindowsFileSystem final : public FileSystem {
 public:
  WindowsFileSystem() = default;
  ~WindowsFileSystem() override;
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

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
  // The system handle (a pointer-sized value) behind each number handed out.
  using SystemHandle = void*;
  FileOpen open_existing(const std::string& name, std::uint32_t access);
  FileHandle keep(SystemHandle handle);
  SystemHandle system_handle(FileHandle handle) const;

  std::vector<SystemHandle> handles_;
};

}  // namespace korvidal::host::windows
