// The keys of a Windows console as the program's keyboard rules see them:
// key entries decoded from console input records, the wait for the next key
// going down, the two requests of the exit prompt, the records not used
// handed back to the console at the end, and the wait for the key that closes
// a window of the program's own. The records come from a source, so the rules
// build and are tested on every host.
//
// The twin of TerminalKeyBuffer (terminal_key_buffer.h), which does the same
// for the bytes a terminal sends: the same operations under the same names,
// and a source of the same shape. The logic differs where the inputs do: a
// console reports every key going down and each record is whole, so there
// is no rest of a key to wait for and no answer to take out; a record
// cannot be put in front of the console input, so the records not used go
// back behind none but those typed since. The close of a window of the
// program's own is a console's alone: no terminal closes with the program.
#pragma once

#include <array>
#include <bitset>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "host/keyboard.h"
#include "host/keys/key_record_decoder.h"

namespace korvidal::host::keys {

// One console input record: its key fields when it is a key's, the record
// itself as the console gave it, kept so that it can go back, and when the
// program read it (a console record carries no time of its own).
struct InputRecord {
  std::optional<KeyRecordFields> key;
  std::array<std::uint8_t, 20> raw{};
  std::chrono::steady_clock::time_point read_at{};
};

class ConsoleRecordSource {
 public:
  virtual ~ConsoleRecordSource() = default;

  // Records in the console input, ready to be read without waiting.
  virtual std::size_t records_queued() = 0;

  // Reads the next record, waiting for one, and stamps it with the time it
  // was read. False when the console input cannot be read any more (the
  // console has gone away).
  virtual bool read_record(InputRecord& record) = 0;

  // Puts the records into the console input as if they were typed, at its
  // end and in their order; for a key's record the repeat count in `key`
  // replaces the record's own. False when the console refused.
  virtual bool type_into(const std::vector<InputRecord>& records) = 0;
};

class ConsoleKeyBuffer {
 public:
  explicit ConsoleKeyBuffer(ConsoleRecordSource& source) : source_(source) {}

  // Returns at the first key going down after the call began, or when the
  // console goes away: the records pending at that moment are decoded into
  // the buffer first, so none of them ends the wait. Nothing is taken.
  void wait_for_key_press();

  // The front entry, without waiting.
  std::optional<KeyEntry> take_key();

  // Exit prompt: every key typed so far is thrown away; then one key going
  // down that is not a modifier or lock key alone is waited for and thrown
  // away too.
  void discard_typed_ahead();
  void wait_and_discard_one_key();

  // The end: the records read into the buffer whose entries were not taken
  // go back to the console input, from the first of them on and in their
  // order, ahead of the records typed since (read out and written back
  // behind them). A held key's record goes back with the repeats not taken.
  // Once done, the buffer is empty.
  void hand_back();

  // The close of a window of the program's own, after the line that asks
  // for a key was shown at `shown`: a key held down since before then may
  // still be repeating and a key pressed twice sends its second press
  // moments later, so neither may close the window unread. Every record
  // typed so far is thrown away; then returns at the first key going down
  // that was up until then (no repeat of a key held since before `shown`
  // or pressed since, until that key is released) and read at least
  // kCloseWindowGrace after `shown`, or when the console goes away. Nothing
  // is left in the buffer.
  static constexpr std::chrono::milliseconds kCloseWindowGrace{500};
  void wait_for_closing_key(std::chrono::steady_clock::time_point shown);

  // The console input can no longer be read: no key can come any more.
  bool gone() const { return gone_; }

 private:
  struct HeldRecord {
    InputRecord record;
    std::optional<KeyEntry> entry;  // the entry each repeat makes, if any
    int entries_left = 0;
  };

  bool read_record(InputRecord& record);
  void hold(const InputRecord& record);
  void hold_queued_records();

  ConsoleRecordSource& source_;
  // The records read so far and not used, oldest first; the records still
  // unread stand behind them.
  std::deque<HeldRecord> held_;
  // The keys, by virtual-key code, whose last record read was one going
  // down: held down, as far as the records tell.
  std::bitset<256> keys_down_;
  bool last_key_was_down_ = false;  // the last record read was that of a key down already
  bool gone_ = false;
};

}  // namespace korvidal::host::keys
