#include "host/keys/console_key_buffer.h"

#include <algorithm>

namespace korvidal::host::keys {

// One record from the console input; false, for good, once it has gone.
// Every record read passes here, so the keys held down are known from them.
bool ConsoleKeyBuffer::read_record(InputRecord& record) {
  if (gone_ || !source_.read_record(record)) {
    gone_ = true;
    return false;
  }
  last_key_was_down_ = false;
  if (record.key && record.key->virtual_key < keys_down_.size()) {
    last_key_was_down_ = keys_down_[record.key->virtual_key];
    keys_down_[record.key->virtual_key] = record.key->key_down;
  }
  return true;
}

void ConsoleKeyBuffer::hold(const InputRecord& record) {
  HeldRecord held{record, std::nullopt, 0};
  if (record.key) {
    held.entry = key_entry(*record.key);
    // A held key repeated faster than it was read comes as one record with
    // a count: one entry for each repeat.
    if (held.entry) held.entries_left = std::max<int>(1, record.key->repeat_count);
  }
  held_.push_back(held);
}

void ConsoleKeyBuffer::hold_queued_records() {
  InputRecord record;
  for (std::size_t queued = gone_ ? 0 : source_.records_queued(); queued > 0; --queued) {
    if (!read_record(record)) return;
    hold(record);
  }
}

void ConsoleKeyBuffer::wait_for_key_press() {
  hold_queued_records();
  InputRecord record;
  while (read_record(record)) {
    hold(record);
    if (record.key && ends_key_wait(*record.key)) return;
  }
}

std::optional<KeyEntry> ConsoleKeyBuffer::take_key() {
  auto has_entry = [](const HeldRecord& held) { return held.entries_left > 0; };
  auto front = std::find_if(held_.begin(), held_.end(), has_entry);
  if (front == held_.end()) {
    hold_queued_records();
    front = std::find_if(held_.begin(), held_.end(), has_entry);
    if (front == held_.end()) return std::nullopt;
  }
  KeyEntry taken = *front->entry;
  --front->entries_left;
  // The records before it made no entry (releases, modifiers alone): used
  // up with it.
  held_.erase(held_.begin(), front->entries_left == 0 ? front + 1 : front);
  return taken;
}

// The records queued are read out rather than thrown away unread, so that
// the keys released among them are known to be up.
void ConsoleKeyBuffer::discard_typed_ahead() {
  held_.clear();
  InputRecord record;
  for (std::size_t queued = gone_ ? 0 : source_.records_queued(); queued > 0 && read_record(record); --queued) {
  }
}

void ConsoleKeyBuffer::wait_and_discard_one_key() {
  InputRecord record;
  while (read_record(record)) {
    if (record.key && record.key->key_down && !is_modifier_or_lock_key(record.key->virtual_key)) return;
  }
}

void ConsoleKeyBuffer::wait_for_closing_key(std::chrono::steady_clock::time_point shown) {
  discard_typed_ahead();
  InputRecord record;
  while (read_record(record)) {
    bool pressed = record.key && ends_key_wait(*record.key) && !last_key_was_down_;
    if (pressed && record.read_at - shown >= kCloseWindowGrace) return;
  }
}

void ConsoleKeyBuffer::hand_back() {
  while (!held_.empty() && held_.front().entries_left == 0) held_.pop_front();
  if (held_.empty() || gone_) {
    held_.clear();
    return;
  }
  std::vector<InputRecord> records;
  for (const HeldRecord& held : held_) {
    records.push_back(held.record);
    if (held.entries_left > 0) records.back().key->repeat_count = static_cast<std::uint16_t>(held.entries_left);
  }
  held_.clear();
  // Nothing can be put in front of the console input: what was typed since
  // the last read comes out and goes back behind the records of the buffer.
  InputRecord later;
  for (std::size_t queued = source_.records_queued(); queued > 0 && read_record(later); --queued) {
    records.push_back(later);
  }
  if (!gone_) source_.type_into(records);
}

}  // namespace korvidal::host::keys
