/*
 * Plays a keyboard from two queues: a wait moves a key from keys_during_wait to pending_keys,
 * where take_key() finds it, and each call is logged.
 */
#include "host/memory/memory_keyboard.h"

#include <stdexcept>
#include <string>

namespace korvidal::host::memory {

bool MemoryKeyboard::wait_for_key_press() {
  log_.note("keyboard: wait");
  ++waits_;
  if (hang_up_at_wait) return false;
  // Waiting with no scripted key would never end, so it throws.
  if (keys_during_wait.empty()) throw std::logic_error("wait with no key to end it");
  KeyEntry key = keys_during_wait.front();
  keys_during_wait.pop_front();
  // An entry of all zeros ends the wait without leaving a key to take.
  if (!(key.character == 0 && key.scan_code == 0)) pending_keys.push_back(key);
  return true;
}

std::optional<KeyEntry> MemoryKeyboard::take_key() {
  if (pending_keys.empty()) {
    log_.note("keyboard: nothing to take");
    return std::nullopt;
  }
  KeyEntry key = pending_keys.front();
  pending_keys.pop_front();
  log_.note("keyboard: take " + std::to_string(key.character) + " scan " + std::to_string(key.scan_code));
  return key;
}

void MemoryKeyboard::discard_typed_ahead() {
  log_.note("keyboard: discard typed-ahead keys");
  ++discards_;
  pending_keys.clear();
}

void MemoryKeyboard::wait_and_discard_one_key() {
  log_.note("keyboard: wait for a key and discard it");
  ++waits_;
}

void MemoryKeyboard::show_notice(std::string_view line) {
  log_.note("keyboard: notice");
  // The notice is logged either way, but its text is kept only when present is set.
  if (present) notices_ += line;
}

}  // namespace korvidal::host::memory
