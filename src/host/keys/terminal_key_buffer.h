// The keys of a terminal as the program's keyboard rules see them: the
// bytes the terminal sends, decoded into key entries one key at a time, the
// wait for the next key, the two requests of the exit prompt, and the
// terminal's answers to the program's requests, which arrive among the keys
// and are never keys themselves. The bytes come from a source, so the rules
// are tested without a terminal.
//
// Keys stay in the terminal's own input queue until the key read takes
// them or a wait begins, as long as no answer can still come: a wait reads
// the keys already queued into the held bytes, in front of everything
// typed later, and then sleeps until the next byte arrives, so that it
// never has to look again and again whether the queue has grown. From the
// requests until the answer that comes last (see terminal_answers.h),
// every byte is read as soon as a wait or the key read looks at the queue,
// and each answer is taken out whole, at whatever moment it arrives. Within the answer window
// (from the requests until that last answer, or kAnswerWindowMilliseconds
// after them) bytes that can begin or continue an answer are never a key,
// however long the gaps between them; after it, they are keys as any
// others. Bytes read and not taken go back into the terminal's queue at the
// end, for the shell, in front of the keys typed after them; the end first
// waits out what is left of the window, so that no answer reaches the
// shell.
//
// The twin of ConsoleKeyBuffer (console_key_buffer.h), which does the same
// for the records of a Windows console: the same operations under the same
// names, and a source of the same shape. The logic differs where the inputs
// do: a terminal sends bytes, not key-downs, so a key may arrive in pieces
// and the answers to the requests come among the keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/keyboard.h"
#include "host/keys/terminal_answers.h"
#include "host/keys/terminal_key_decoder.h"

namespace korvidal::host::keys {

class TerminalByteSource {
 public:
  virtual ~TerminalByteSource() = default;

  // Bytes in the terminal's input queue, ready to be read.
  virtual std::size_t bytes_queued() = 0;

  enum class Arrival { kMore, kTimedOut, kGone };
  static constexpr int kNoLimit = -1;
  // Waits until a byte can be read from the queue, for at most
  // `milliseconds` (0 or more), or without a limit (kNoLimit). kGone: the
  // terminal has hung up or can no longer be waited on.
  virtual Arrival wait_for_input(int milliseconds) = 0;

  // Reads one byte of the queue; false when the terminal is gone.
  virtual bool read_byte(std::uint8_t& byte) = 0;

  // Throws away the bytes in the queue.
  virtual void discard_queued() = 0;

  // Whether bytes may be put into the queue as if they were typed, and
  // doing so, at the queue's end; false when the terminal refused.
  virtual bool can_type_into() = 0;
  virtual bool type_into(std::span<const std::uint8_t> bytes) = 0;

  // A clock in milliseconds, for the time limits of the waits.
  virtual std::int64_t milliseconds_now() = 0;

  // The keys read and not yet taken, after every change: what an end that
  // cannot ask the key buffer (a signal) types back into the queue. Never
  // an answer, whole or begun: the keys the end would hand back at that
  // moment.
  virtual void holding(std::span<const std::uint8_t> bytes) = 0;
};

// How long the answers to the requests are awaited at most, from the
// moment they were asked: long enough for a slow link (ssh over a busy,
// mobile or satellite line). The device attributes answer ends the window
// sooner.
inline constexpr int kAnswerWindowMilliseconds = 3000;

// What the terminal answered in time to the requests sent last.
struct AnswersInTime {
  std::optional<TerminalAnswer> cursor_position;
  bool complete = false;  // the last answer came: no more will
};

class TerminalKeyBuffer {
 public:
  TerminalKeyBuffer(TerminalByteSource& source, KeyDecoderSettings settings)
      : source_(source), settings_(settings) {}

  // The requests (the cursor position first, the device attributes last)
  // have just gone out: the answer window opens.
  void requests_sent();

  // Waits for the cursor answer to the requests sent last, for at most
  // `milliseconds` and never past the window. Keys read meanwhile are held,
  // in order, in front of everything typed later.
  AnswersInTime await_cursor_answer(int milliseconds);

  // Whether the terminal has ever answered a cursor position request.
  bool answers_cursor_requests() const;

  // Returns at the first key that arrives after the call began, or when
  // the terminal goes away: keys already pending and answers do not end it.
  // Nothing is taken; keys pending in the terminal's queue are read into
  // the held bytes, and the wait sleeps until the next byte.
  void wait_for_key_press();

  // The front key, without waiting for a key; only the rest of a key whose
  // first bytes are there is waited for, briefly.
  std::optional<KeyEntry> take_key();

  // Exit prompt: every key typed so far is thrown away; then one new key is
  // waited for and taken.
  void discard_typed_ahead();
  void wait_and_discard_one_key();

  // The end: what is left of the answer window is waited out for the
  // answers still due; then held keys go back into the terminal's queue in
  // front of the keys typed after them, or are lost where the terminal
  // refuses that. Answers never go back.
  void hand_back();

  // The terminal has hung up: no key can come any more.
  bool gone() const { return gone_; }

  // Whether the terminal said, at any moment, that its cursor was hidden
  // when asked.
  bool cursor_was_hidden() const { return cursor_was_hidden_; }

 private:
  bool answers_due() const { return answered_ < asked_; }
  void held_changed();
  bool within_window();
  bool read_into_held();
  bool read_queued();
  bool more_within(std::int64_t deadline);
  void read_answers_until(std::int64_t deadline);
  std::optional<std::size_t> growing_answer();
  void take_out_answers(std::size_t* boundary);
  void wait_among_answers();
  void drop_unfinished_answer();

  TerminalByteSource& source_;
  KeyDecoderSettings settings_;
  std::vector<std::uint8_t> held_;       // read from the terminal, not yet taken
  std::vector<std::uint8_t> keys_held_;  // the held bytes without the answers in them
  bool gone_ = false;
  // The requests asked and answered so far, each ended by its device
  // attributes answer; the answers come in the order asked.
  int asked_ = 0;
  int answered_ = 0;
  std::int64_t window_end_ = 0;    // of the requests sent last
  std::int64_t last_byte_at_ = 0;  // when the last held byte was read
  // The cursor answer to each request that has had one or has been
  // answered, in order; nothing for a request answered without it.
  std::vector<std::optional<TerminalAnswer>> cursor_answers_;
  bool cursor_was_hidden_ = false;
};

}  // namespace korvidal::host::keys
