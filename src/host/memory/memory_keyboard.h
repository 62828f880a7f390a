// A keyboard for tests: a queue of pending key entries and the keys that
// go down during each wait. What the program asked of it goes into the
// log: "keyboard: wait", "keyboard: take 120 scan 45", and so on.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "host/keyboard.h"
#include "host/memory/event_log.h"

namespace korvidal::host::memory {

class MemoryKeyboard : public Keyboard {
 public:
  // With a log of its own, or writing to the host's log.
  MemoryKeyboard() : own_log_(std::make_unique<EventLog>()), log_(*own_log_) {}
  explicit MemoryKeyboard(EventLog& log) : log_(log) {}

  // ---- setting up ----
  bool present = true;
  bool enhanced = false;
  std::deque<KeyEntry> pending_keys;  // the key buffer
  // Keys that go down during the next wait (they join the buffer then);
  // an entry with scan code 0 and character 0 stands for a modifier key
  // alone, which ends the wait but makes no entry.
  std::deque<KeyEntry> keys_during_wait;
  // The keyboard goes away during the next wait instead.
  bool hang_up_at_wait = false;

  // ---- looking ----
  int waits() const { return waits_; }
  int discards() const { return discards_; }
  // Every notice shown, one after the other.
  const std::string& notices() const { return notices_; }

  // ---- Keyboard ----
  bool keyboard_present() override { return present; }
  bool wait_for_key_press() override;
  std::optional<KeyEntry> take_key() override;
  bool enhanced_keyboard() override { return enhanced; }
  void discard_typed_ahead() override;
  void wait_and_discard_one_key() override;
  void show_notice(std::string_view line) override;

 private:
  std::unique_ptr<EventLog> own_log_;
  EventLog& log_;
  int waits_ = 0;
  int discards_ = 0;
  std::string notices_;
};

}  // namespace korvidal::host::memory
