/*
 * Turns console input records into key entries and hands them out in the order they were read.
 * Waiting and taking fill the same queue, so a key read during a wait is kept for a later take. A
 * failed read ends either wait.
 */
#include "host/windows/console_key_buffer.h"

#include <algorithm>

namespace korvidal::host::windows {

void ConsoleKeyBuffer::queue_entries(const KeyRecordFields& record) {
  std::optional<KeyEntry> entry = key_entry(record);
  if (!entry) return;
  // A held key repeated faster than it was read comes as one record with a
  // count: one entry for each repeat.
  int repeats = std::max<int>(1, record.repeat_count);
  for (int i = 0; i < repeats; ++i) entries_.push_back(*entry);
}

void ConsoleKeyBuffer::queue_pending_records() {
  std::optional<KeyRecordFields> key;
  while (source_.record_pending() && source_.read_record(key)) {
    if (key) queue_entries(*key);
  }
}

void ConsoleKeyBuffer::wait_for_key_press() {
  queue_pending_records();
  std::optional<KeyRecordFields> key;
  while (source_.read_record(key)) {
    if (!key) continue;
    queue_entries(*key);
    // Tested after queueing, so the key that ends the wait can still be taken.
    if (ends_key_wait(*key)) return;
  }
}

std::optional<KeyEntry> ConsoleKeyBuffer::take_key() {
  if (entries_.empty()) queue_pending_records();
  if (entries_.empty()) return std::nullopt;
  KeyEntry front = entries_.front();
  entries_.pop_front();
  return front;
}

void ConsoleKeyBuffer::discard_typed_ahead() {
  // Typed keys may be decoded already or still unread, so both places are emptied.
  entries_.clear();
  source_.discard_records();
}

void ConsoleKeyBuffer::wait_and_discard_one_key() {
  std::optional<KeyRecordFields> key;
  while (source_.read_record(key)) {
    if (key && key->key_down && !is_modifier_or_lock_key(key->virtual_key)) return;
  }
}

}  // namespace korvidal::host::windows
