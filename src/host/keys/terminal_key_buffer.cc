#include "host/keys/terminal_key_buffer.h"

#include <algorithm>

namespace korvidal::host::keys {
namespace {

// How long the key read waits for the rest of an escape sequence or of a
// UTF-8 character whose first bytes are there, and a wait for the rest of
// an answer. A terminal sends a key's bytes, and an answer's, together, so
// an Esc with nothing after it within this time is the Esc key itself.
constexpr int kRestOfKeyMilliseconds = 50;

using Arrival = TerminalByteSource::Arrival;

}  // namespace

// One byte from the terminal into the held bytes; false when the terminal
// is gone.
bool TerminalKeyBuffer::read_into_held() {
  std::uint8_t byte = 0;
  if (gone_ || !source_.read_byte(byte)) {
    gone_ = true;
    return false;
  }
  held_.push_back(byte);
  return true;
}

// Every byte queued at this moment into the held bytes.
bool TerminalKeyBuffer::read_queued() {
  for (std::size_t queued = source_.bytes_queued(); queued > 0; --queued) {
    if (!read_into_held()) return false;
  }
  return !gone_;
}

// Whether a byte is or comes into the queue before `deadline`.
bool TerminalKeyBuffer::more_within(std::int64_t deadline) {
  if (gone_) return false;
  if (source_.bytes_queued() > 0) return true;
  std::int64_t left = deadline - source_.milliseconds_now();
  if (left <= 0) return false;
  Arrival arrival = source_.wait_for_more_than(0, static_cast<int>(left));
  if (arrival == Arrival::kGone) gone_ = true;
  return arrival == Arrival::kMore;
}

// Takes every whole answer out of the held bytes, noting what it says. The
// answers come in the order asked, so after the last one the rest are keys
// even where they look like an answer (F3 with Shift, Ctrl or Alt is
// ESC [ 1 ; m R). `boundary`, an offset into the held bytes, keeps pointing
// at the same byte.
void TerminalKeyBuffer::take_out_answers(std::size_t* boundary) {
  while (answers_due_) {
    std::optional<TerminalAnswer> answer = find_answer(held_);
    if (!answer) return;
    auto from = held_.begin() + static_cast<std::ptrdiff_t>(answer->offset);
    held_.erase(from, from + static_cast<std::ptrdiff_t>(answer->length));
    if (boundary != nullptr && *boundary > answer->offset) {
      *boundary -= std::min(*boundary - answer->offset, answer->length);
    }
    switch (answer->kind) {
      case AnswerKind::kCursorPosition:
        if (!cursor_position_) cursor_position_ = answer;
        break;
      case AnswerKind::kCursorVisibility:
        cursor_was_hidden_ = reports_cursor_hidden(*answer);
        break;
      case AnswerKind::kDeviceAttributes:
        answers_due_ = false;
        break;
    }
  }
}

// An answer whose first bytes are held and whose rest never came is
// dropped: it is no key, and its bytes mean nothing to the shell.
void TerminalKeyBuffer::drop_unfinished_answer() {
  if (!answers_due_) return;
  if (std::optional<std::size_t> from = unfinished_answer(held_)) {
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(*from), held_.end());
  }
}

StartUpAnswers TerminalKeyBuffer::await_answers(int milliseconds) {
  answers_due_ = true;
  std::int64_t deadline = source_.milliseconds_now() + milliseconds;
  while (answers_due_ && more_within(deadline)) {
    if (!read_into_held() || !read_queued()) break;
    take_out_answers(nullptr);
  }
  return StartUpAnswers{cursor_position_, !answers_due_};
}

// The wait while answers may still come: everything queued is read, and
// the wait ends when bytes beyond those held at its start remain once the
// answers are out. Bytes that may be the start of an answer get a moment
// for their rest.
void TerminalKeyBuffer::wait_among_answers() {
  if (!read_queued()) return;
  std::size_t old = held_.size();
  take_out_answers(&old);
  while (answers_due_) {
    int limit = -1;
    if (held_.size() > old) {
      std::optional<std::size_t> unfinished = unfinished_answer(held_);
      if (!unfinished || *unfinished > old) return;  // a new key
      limit = kRestOfKeyMilliseconds;
    }
    Arrival arrival = source_.wait_for_more_than(0, limit);
    if (arrival == Arrival::kGone) gone_ = true;
    if (arrival != Arrival::kMore) return;
    if (!read_queued()) return;
    take_out_answers(&old);
  }
  // The last answer came during the wait: whatever followed it is new.
  if (held_.size() > old || source_.bytes_queued() > 0) return;
  if (source_.wait_for_more_than(0, -1) == Arrival::kGone) gone_ = true;
}

// Without answers to come, the bytes queued when the wait begins are
// counted, and the wait ends when the count grows.
void TerminalKeyBuffer::wait_for_key_press() {
  if (gone_) return;
  if (answers_due_) {
    wait_among_answers();
    return;
  }
  if (source_.wait_for_more_than(source_.bytes_queued(), -1) == Arrival::kGone) gone_ = true;
}

// Held bytes first, then bytes from the terminal's queue one at a time,
// only as many as the key needs; while answers may come, all that is
// queued, with the answers taken out.
std::optional<KeyEntry> TerminalKeyBuffer::take_key() {
  if (answers_due_ && read_queued()) take_out_answers(nullptr);
  if (held_.empty() && (gone_ || source_.bytes_queued() == 0 || !read_into_held())) return std::nullopt;
  std::int64_t deadline = source_.milliseconds_now() + kRestOfKeyMilliseconds;
  for (;;) {
    take_out_answers(nullptr);
    if (held_.empty()) {
      if (gone_ || source_.bytes_queued() == 0 || !read_into_held()) return std::nullopt;
      continue;
    }
    bool may_be_answer = answers_due_ && unfinished_answer(held_) == std::size_t{0};
    std::optional<DecodedKey> key = may_be_answer ? std::nullopt : decode_key(held_, !gone_, settings_);
    if (!key) {
      if (more_within(deadline) && read_into_held()) continue;
      key = decode_key(held_, false, settings_);
    }
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(key->length));
    return key->entry;
  }
}

// An answer on its way is left to arrive whole.
void TerminalKeyBuffer::discard_typed_ahead() {
  if (gone_) {
    held_.clear();
    return;
  }
  std::optional<std::size_t> unfinished;
  if (answers_due_ && read_queued()) {
    take_out_answers(nullptr);
    unfinished = unfinished_answer(held_);
  }
  held_.erase(held_.begin(), unfinished ? held_.begin() + static_cast<std::ptrdiff_t>(*unfinished) : held_.end());
  source_.discard_queued();
}

void TerminalKeyBuffer::wait_and_discard_one_key() {
  if (gone_) return;
  wait_for_key_press();
  take_key();
}

// The queued keys are read first and everything is put back in order.
// While answers may come, the queue is read and the answers taken out even
// where nothing can go back, so that none reaches the shell.
void TerminalKeyBuffer::hand_back() {
  if (!gone_ && answers_due_ && read_queued()) {
    take_out_answers(nullptr);
    drop_unfinished_answer();
  }
  if (held_.empty() || gone_) {
    held_.clear();
    return;
  }
  if (source_.can_type_into()) {
    read_queued();
    if (!gone_) source_.type_into(held_);
  }
  held_.clear();
}

}  // namespace korvidal::host::keys
