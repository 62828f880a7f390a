// The key buffer of a Windows console as the program's keyboard rules see
// it: key entries decoded from console input records, the wait for the next
// key going down, and the two requests of the exit prompt. The records come
// from a source, so the rules build and are tested on every host.
#pragma once

#include <deque>
#include <optional>

#include "host/terminal.h"
#include "host/windows/key_record_decoder.h"

namespace korvidal::host::windows {

class InputRecordSource {
 public:
  virtual ~InputRecordSource() = default;

  // True when a record can be read without waiting.
  virtual bool record_pending() = 0;

  // Reads the next record, waiting for one. False when the input cannot be
  // read any more. `key` is left empty for a record that is not a key's.
  virtual bool read_record(std::optional<KeyRecordFields>& key) = 0;

  // Throws away every record not read yet.
  virtual void discard_records() = 0;
};

class ConsoleKeyBuffer {
 public:
  explicit ConsoleKeyBuffer(InputRecordSource& source) : source_(source) {}

  // Returns at the first key going down after the call began: the records
  // pending at that moment are decoded into the buffer first, so none of
  // them ends the wait. Nothing is taken from the buffer.
  void wait_for_key_press();

  // The front entry, without waiting.
  std::optional<KeyEntry> take_key();

  // Exit prompt: every key typed so far is thrown away; then one key going
  // down that is not a modifier or lock key alone is waited for and thrown
  // away too.
  void discard_typed_ahead();
  void wait_and_discard_one_key();

 private:
  void queue_entries(const KeyRecordFields& record);
  void queue_pending_records();

  InputRecordSource& source_;
  // Entries decoded from the records read so far and not taken yet; the
  // records still unread stand behind them.
  std::deque<KeyEntry> entries_;
};

}  // namespace korvidal::host::windows
