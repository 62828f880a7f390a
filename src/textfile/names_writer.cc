#include "textfile/names_writer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "errors/run_time_error.h"
#include "textfile/file_errors.h"
#include "textfile/file_name.h"

namespace korvidal::textfile {
namespace {

using host::FileCondition;
using host::FileOpen;

void raise(errors::ErrorCode code) { errors::raise_run_time_error(code); }

// Opens NAMES.H: the existing entry for writing, or a new one created, closed
// and opened again.
FileOpen open_or_create(host::FileSystem& files, const std::string& entry) {
  FileOpen opened = files.open_for_writing(entry);
  if (opened.ok()) return opened;
  if (opened.failure != FileCondition::kFileMissing) raise(output_open_error(opened.failure));

  FileCondition created = files.create_empty(entry);
  if (created != FileCondition::kNone) raise(output_create_error(created));
  opened = files.open_for_writing(entry);
  if (!opened.ok()) raise(output_reopen_error(opened.failure));
  return opened;
}

OutputChannel& output_channel(FileChannels& channels, int number) {
  Channel* channel = channels.find(number);
  if (channel == nullptr) raise(errors::error::kBadFileNameOrNumber);
  if (channel->mode != ChannelMode::kOutput) raise(errors::error::kBadFileMode);
  return static_cast<OutputChannel&>(*channel);
}

// Passes the buffer to the file in one write request. The fill count and the
// truncate-pending mark are cleared before their requests, so nothing that
// failed is tried again. The cut belongs to the first write-out: when it
// fails, the block goes with it, as with a failed write, so that no new
// byte lands over the old contents and a later Close all writes nothing.
void flush(FileChannels& channels, OutputChannel& channel) {
  host::FileSystem& files = channels.files();
  std::size_t count = channel.fill;
  channel.fill = 0;
  if (channel.truncate_pending) {
    channel.truncate_pending = false;
    // Only an ordinary file has old contents to cut; a device takes bytes.
    if (channel.kind == host::FileKind::kRegular) {
      FileCondition cut = files.cut_to_length(channel.handle, 0);
      if (cut != FileCondition::kNone) raise(write_error(cut));
    }
  }
  if (count == 0) return;
  std::uint64_t length_before = channel.length;
  host::BlockWrite written = files.write_block(channel.handle, std::span(channel.buffer.data(), count));
  bool short_write = written.accepted < count &&
                     (written.failure == FileCondition::kNone || written.failure == FileCondition::kNoRoom);
  if (short_write) {
    // The file keeps what was accepted; the channel is gone and the rest of
    // the output with it.
    files.close(channel.handle);
    channels.release(channel.number);
    raise(errors::error::kDiskFull);
  }
  if (written.failure != FileCondition::kNone) {
    // A refused request leaves none of its bytes behind: the part the file
    // took before the failure is cut off again, so no piece of a block sits
    // after the last whole one. The failure of the write is what is
    // reported, whether this cut works or not.
    if (written.accepted > 0 && channel.kind == host::FileKind::kRegular) {
      files.cut_to_length(channel.handle, length_before);
    }
    raise(write_error(written.failure));
  }
  channel.length += written.accepted;
}

void put_byte(FileChannels& channels, OutputChannel& channel, std::uint8_t byte) {
  if (channel.fill == kBlockSize) flush(channels, channel);
  channel.buffer[channel.fill++] = byte;
}

// The same as put_byte() for each byte of the text of a line, copying as
// many as the buffer has room for at a time: the buffer is written out at
// the same moments, when a byte arrives while it is full.
void put_line_text(FileChannels& channels, OutputChannel& channel, std::string_view bytes) {
  while (!bytes.empty()) {
    if (channel.fill == kBlockSize) flush(channels, channel);
    std::size_t n = std::min(bytes.size(), kBlockSize - channel.fill);
    std::memcpy(channel.buffer.data() + channel.fill, bytes.data(), n);
    channel.fill += n;
    bytes.remove_prefix(n);
  }
}

void close_channel(FileChannels& channels, Channel& channel) {
  if (channel.mode == ChannelMode::kOutput) flush(channels, static_cast<OutputChannel&>(channel));
  int number = channel.number;
  FileCondition closed = channels.files().close(channel.handle);
  channels.release(number);
  if (closed != FileCondition::kNone) raise(write_error(closed));
}

}  // namespace

void open_for_output(FileChannels& channels, std::string_view name, int number) {
  if (number < 1 || number > kMaxChannel || name.empty()) raise(errors::error::kBadFileNameOrNumber);
  host::FileSystem& files = channels.files();
  std::string full_path = resolve_full_path(name, files);
  std::string entry = find_directory_entry(name, files);

  // "The same file" is the same file, whatever name or link leads to it, so
  // DEFS.CON is never cut while it is read.
  std::optional<host::FileIdentity> identity = files.identify(entry);
  if (channels.find(number) != nullptr || channels.holds_file(identity, full_path)) {
    raise(errors::error::kFileAlreadyOpen);
  }

  FileOpen opened = open_or_create(files, entry);
  OutputChannel* channel = channels.make<OutputChannel>(number);
  if (channel == nullptr) {
    files.close(opened.handle);
    raise(errors::error::kOutOfMemory);
  }
  channel->handle = opened.handle;
  channel->kind = opened.kind;
  channel->identity = opened.identity;
  channel->full_path = std::move(full_path);
}

void write_line(FileChannels& channels, int number, std::string_view text) {
  OutputChannel& channel = output_channel(channels, number);
  put_line_text(channels, channel, text);
  put_byte(channels, channel, 0x0D);
  put_byte(channels, channel, 0x0A);
}

void close_all(FileChannels& channels) {
  while (Channel* channel = channels.first_open()) close_channel(channels, *channel);
}

}  // namespace korvidal::textfile
