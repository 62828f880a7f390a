// The key buffer of a Windows console as the program's keyboard rules see
// it: key entries decoded from console input records, the wait for the next
// key going down, the two requests of the exit prompt, and the records not
// used handed back to the console at the end. The records come from a
// source, so the rules build and are tested on every host.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "host/keyboard.h"
#include "host/keys/key_record_decoder.h"

namespace korvidal::host::keys {

// One console input record: its key fields when it is a key's, and the
// record itself as the console gave it, kept so that it can go back.
struct InputRecord {
  std::optional<KeyRecordFields> key;
  std::array<std::uint8_t, 20> raw{};
};

class InputRecordSource {
 public:
  virtual ~InputRecordSource() = default;

  // True when a record can be read without waiting.
  virtual bool record_pending() = 0;

  // Reads the next record, waiting for one. False when the input cannot be
  // read any more.
  virtual bool read_record(InputRecord& record) = 0;

  // Throws away every record not read yet.
  virtual void discard_records() = 0;

  // Appends the records to the console input, in their order; for a key's
  // record the repeat count in `key` replaces the record's own.
  virtual void write_records(const std::vector<InputRecord>& records) = 0;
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

  // At the end: the records read into the buffer whose entries were not
  // taken go back to the console input, from the first of them on and in
  // their order, ahead of the records typed since (read out and written
  // back behind them). A held key's record goes back with the repeats not
  // taken. Once done, the buffer is empty.
  void give_back_unused();

 private:
  struct HeldRecord {
    InputRecord record;
    std::optional<KeyEntry> entry;  // the entry each repeat makes, if any
    int entries_left = 0;
  };

  void hold(const InputRecord& record);
  void hold_pending_records();

  InputRecordSource& source_;
  // The records read so far and not used, oldest first; the records still
  // unread stand behind them.
  std::deque<HeldRecord> held_;
};

}  // namespace korvidal::host::keys
