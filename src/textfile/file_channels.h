// The table of numbered file channels (1 to 255). Channel 1 is DEFS.CON for
// input (definitions_reader.h), channel 2 is NAMES.H for output
// (names_writer.h); both stay open until Close all (names_writer.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "host/file_system.h"

namespace korvidal::textfile {

inline constexpr std::size_t kBlockSize = 512;
inline constexpr int kMaxChannel = 255;

enum class ChannelMode : std::uint8_t { kInput, kOutput };

struct Channel {
  Channel(int number_in, ChannelMode mode_in) : number(number_in), mode(mode_in) {}
  virtual ~Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  int number;
  ChannelMode mode;
  host::FileHandle handle = host::kNoHandle;
  host::FileKind kind = host::FileKind::kRegular;
  host::FileIdentity identity;
  std::string full_path;
};

struct InputChannel final : Channel {
  explicit InputChannel(int n) : Channel(n, ChannelMode::kInput) {}
  // A block, and one NUL after the bytes read, where the reader's scans stop.
  std::array<std::uint8_t, kBlockSize + 1> buffer{};
  std::size_t block_size = kBlockSize;  // 1 for a device: read a byte at a time
  bool ctrl_z_ends_data = true;         // only on disk files
  std::size_t fill = 0;
  std::size_t position = 0;
  bool data_remaining = true;
};

struct OutputChannel final : Channel {
  explicit OutputChannel(int n) : Channel(n, ChannelMode::kOutput) {}
  std::array<std::uint8_t, kBlockSize> buffer{};
  std::size_t fill = 0;
  bool truncate_pending = true;
  std::uint64_t length = 0;  // bytes this channel has placed in the file since the cut
};

class FileChannels {
 public:
  explicit FileChannels(host::FileSystem& files) : files_(files) {}
  ~FileChannels();
  FileChannels(const FileChannels&) = delete;
  FileChannels& operator=(const FileChannels&) = delete;

  host::FileSystem& files() { return files_; }

  // The open channel `number`, or nullptr.
  Channel* find(int number) const;
  // True when an open channel holds the file `identity` (when known) or has
  // the same full path.
  bool holds_file(const std::optional<host::FileIdentity>& identity,
                  const std::string& full_path) const;

  // Makes channel `number` of the given type, or returns nullptr when no
  // memory is left for it and its buffer (the caller raises 7).
  template <typename ChannelType>
  ChannelType* make(int number) {
    ChannelType* channel = new (std::nothrow) ChannelType(number);
    if (channel != nullptr) slots_[static_cast<std::size_t>(number)].reset(channel);
    return channel;
  }

  // Forgets channel `number` (its handle is closed already).
  void release(int number);

  // The lowest-numbered open channel, or nullptr.
  Channel* first_open() const;

 private:
  host::FileSystem& files_;
  std::array<std::unique_ptr<Channel>, kMaxChannel + 1> slots_{};
};

}  // namespace korvidal::textfile
