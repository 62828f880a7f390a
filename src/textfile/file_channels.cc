#include "textfile/file_channels.h"

#include <new>

namespace korvidal::textfile {

FileChannels::~FileChannels() {
  // Only reached with channels still open when the program is torn down
  // without its termination path (tests), or after the termination path
  // gave up closing for want of memory; give the handles back. A handle
  // whose close fails even here is given back by the end of the process.
  for (auto& slot : slots_) {
    if (!slot) continue;
    try {
      files_.close(slot->handle);
    } catch (const std::bad_alloc&) {
    }
  }
}

Channel* FileChannels::find(int number) const {
  if (number < 1 || number > kMaxChannel) return nullptr;
  return slots_[static_cast<std::size_t>(number)].get();
}

bool FileChannels::holds_file(const std::optional<host::FileIdentity>& identity,
                              const std::string& full_path) const {
  for (const auto& slot : slots_) {
    if (!slot) continue;
    if (slot->full_path == full_path || (identity && host::same_file(slot->identity, *identity))) return true;
  }
  return false;
}

void FileChannels::release(int number) {
  if (number >= 1 && number <= kMaxChannel) slots_[static_cast<std::size_t>(number)].reset();
}

Channel* FileChannels::first_open() const {
  for (const auto& slot : slots_) {
    if (slot) return slot.get();
  }
  return nullptr;
}

}  // namespace korvidal::textfile
