#include "host/keys/terminal_key_buffer.h"

#include <algorithm>

namespace korvidal::host::keys {
namespace {

// How long the key read waits for the rest of an escape sequence or of a
// UTF-8 character whose first bytes are there. A terminal sends a key's
// bytes together, so an Esc with nothing after it within this time is the
// Esc key itself.
constexpr int kRestOfKeyMilliseconds = 50;

using Arrival = TerminalByteSource::Arrival;

// Takes the first whole answer out of `bytes`: the answer, or nothing
// where none is there.
std::optional<TerminalAnswer> cut_first_answer(std::vector<std::uint8_t>& bytes) {
  std::optional<TerminalAnswer> answer = find_answer(bytes);
  if (answer) {
    auto from = bytes.begin() + static_cast<std::ptrdiff_t>(answer->offset);
    bytes.erase(from, from + static_cast<std::ptrdiff_t>(answer->length));
  }
  return answer;
}

}  // namespace

// An end by a signal cannot wait for the answers still due: it gets the
// held bytes as the end would hand them back now, the whole answers among
// them taken out (each read byte is told at once, before the answer it
// completes is taken out) and an answer still growing left off.
void TerminalKeyBuffer::held_changed() {
  if (!answers_due()) {
    source_.holding(held_);
    return;
  }
  keys_held_ = held_;
  int due = asked_ - answered_;
  while (due > 0) {
    std::optional<TerminalAnswer> answer = cut_first_answer(keys_held_);
    if (!answer) break;
    if (answer->kind == AnswerKind::kDeviceAttributes) --due;
  }
  if (due > 0) {
    if (std::optional<std::size_t> from = unfinished_answer(keys_held_)) {
      keys_held_.erase(keys_held_.begin() + static_cast<std::ptrdiff_t>(*from), keys_held_.end());
    }
  }
  source_.holding(keys_held_);
}

// Whether answers are due and their window is still open. Once it has
// passed, the answers are no longer waited for: bytes that could grow into
// one are keys, though a whole answer is still taken out when it comes.
bool TerminalKeyBuffer::within_window() { return answers_due() && source_.milliseconds_now() < window_end_; }

// One byte from the terminal into the held bytes; false when the terminal
// is gone.
bool TerminalKeyBuffer::read_into_held() {
  std::uint8_t byte = 0;
  if (gone_ || !source_.read_byte(byte)) {
    gone_ = true;
    return false;
  }
  held_.push_back(byte);
  held_changed();
  last_byte_at_ = source_.milliseconds_now();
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
  Arrival arrival = source_.wait_for_input(static_cast<int>(left));
  if (arrival == Arrival::kGone) gone_ = true;
  return arrival == Arrival::kMore;
}

// Takes every whole answer out of the held bytes, noting what it says. The
// answers come in the order asked, so after the last one the rest are keys
// even where they look like an answer (F3 with Shift, Ctrl or Alt is
// ESC [ 1 ; m R). `boundary`, an offset into the held bytes, keeps pointing
// at the same byte.
void TerminalKeyBuffer::take_out_answers(std::size_t* boundary) {
  while (answers_due()) {
    std::optional<TerminalAnswer> answer = cut_first_answer(held_);
    if (!answer) return;
    if (boundary != nullptr && *boundary > answer->offset) {
      *boundary -= std::min(*boundary - answer->offset, answer->length);
    }
    switch (answer->kind) {
      case AnswerKind::kCursorPosition:
        if (cursor_answers_.size() < static_cast<std::size_t>(asked_)) cursor_answers_.push_back(*answer);
        break;
      case AnswerKind::kCursorVisibility: cursor_was_hidden_ = reports_cursor_hidden(*answer); break;
      case AnswerKind::kDeviceAttributes:
        ++answered_;
        // Requests that went without a cursor answer keep their place.
        if (cursor_answers_.size() < static_cast<std::size_t>(answered_)) {
          cursor_answers_.resize(static_cast<std::size_t>(answered_));
        }
        break;
    }
    held_changed();
  }
}

// An answer whose first bytes are held and whose rest never came is
// dropped: it is no key, and its bytes mean nothing to the shell.
void TerminalKeyBuffer::drop_unfinished_answer() {
  if (!answers_due()) return;
  if (std::optional<std::size_t> from = unfinished_answer(held_)) {
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(*from), held_.end());
    held_changed();
  }
}

// Reads until the last answer has come or `deadline` has passed.
void TerminalKeyBuffer::read_answers_until(std::int64_t deadline) {
  while (answers_due() && more_within(deadline)) {
    if (!read_into_held() || !read_queued()) break;
    take_out_answers(nullptr);
  }
}

// Where the held bytes that can still grow into an answer begin, within
// the window; nothing once it has passed.
std::optional<std::size_t> TerminalKeyBuffer::growing_answer() {
  if (!within_window()) return std::nullopt;
  return unfinished_answer(held_);
}

bool TerminalKeyBuffer::answers_cursor_requests() const {
  return std::any_of(cursor_answers_.begin(), cursor_answers_.end(),
                     [](const std::optional<TerminalAnswer>& answer) { return answer.has_value(); });
}

void TerminalKeyBuffer::requests_sent() {
  ++asked_;
  window_end_ = source_.milliseconds_now() + kAnswerWindowMilliseconds;
}

AnswersInTime TerminalKeyBuffer::await_cursor_answer(int milliseconds) {
  std::int64_t deadline = std::min(window_end_, source_.milliseconds_now() + milliseconds);
  auto ours = static_cast<std::size_t>(asked_);
  if (!gone_ && read_queued()) take_out_answers(nullptr);
  while (cursor_answers_.size() < ours && more_within(deadline)) {
    if (!read_into_held() || !read_queued()) break;
    take_out_answers(nullptr);
  }
  AnswersInTime answers{std::nullopt, !answers_due()};
  if (cursor_answers_.size() >= ours) answers.cursor_position = cursor_answers_[ours - 1];
  return answers;
}

// The wait while answers may still come: everything queued is read, and
// the wait ends when bytes beyond those held at its start remain once the
// answers are out. Within the window, new bytes that can still grow into
// an answer do not end it, however long their rest takes.
void TerminalKeyBuffer::wait_among_answers() {
  if (!read_queued()) return;
  std::size_t old = held_.size();
  take_out_answers(&old);
  while (answers_due()) {
    int limit = TerminalByteSource::kNoLimit;
    if (held_.size() > old) {
      std::optional<std::size_t> growing = growing_answer();
      if (!growing || *growing > old) return;  // a new key
      // The clock may have passed the window's end since it was last
      // read: then only a look, never a wait without a limit.
      limit = static_cast<int>(std::max<std::int64_t>(window_end_ - source_.milliseconds_now(), 0));
    }
    Arrival arrival = source_.wait_for_input(limit);
    if (arrival == Arrival::kGone) {
      gone_ = true;
      return;
    }
    if (arrival == Arrival::kMore && !read_queued()) return;
    take_out_answers(&old);
  }
  // The last answer came during the wait: whatever followed it is new.
  if (held_.size() > old || source_.bytes_queued() > 0) return;
  if (source_.wait_for_input(TerminalByteSource::kNoLimit) == Arrival::kGone) gone_ = true;
}

// Without answers to come, the bytes queued when the wait begins are read
// into the held bytes, and the wait ends at the next byte.
void TerminalKeyBuffer::wait_for_key_press() {
  if (gone_) return;
  if (answers_due()) {
    wait_among_answers();
    return;
  }
  if (!read_queued()) return;
  if (source_.wait_for_input(TerminalByteSource::kNoLimit) == Arrival::kGone) gone_ = true;
}

// Held bytes first, then bytes from the terminal's queue one at a time,
// only as many as the key needs; while answers may come, all that is
// queued, with the answers taken out. A key ends where an answer that is
// still growing begins; an answer growing at the front is waited for until
// the window has passed, and is then read as keys.
std::optional<KeyEntry> TerminalKeyBuffer::take_key() {
  if (answers_due() && read_queued()) take_out_answers(nullptr);
  std::int64_t deadline = source_.milliseconds_now() + kRestOfKeyMilliseconds;
  for (;;) {
    take_out_answers(nullptr);
    if (held_.empty()) {
      if (gone_ || source_.bytes_queued() == 0 || !read_into_held()) return std::nullopt;
      continue;
    }
    std::span<const std::uint8_t> front(held_);
    bool more_may_come = !gone_;
    if (std::optional<std::size_t> growing = growing_answer()) {
      if (*growing == 0) {
        if (more_within(window_end_) && read_into_held()) continue;
        if (!gone_) {
          // The window has passed: the rest of a key gets its short time
          // from its last byte on.
          deadline = std::max(deadline, last_byte_at_ + kRestOfKeyMilliseconds);
          continue;
        }
      } else {
        front = front.first(*growing);
      }
      more_may_come = false;
    }
    std::optional<DecodedKey> key = decode_key(front, more_may_come, settings_);
    if (!key) {
      if (more_within(deadline) && read_into_held()) continue;
      key = decode_key(front, false, settings_);
    }
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(key->length));
    held_changed();
    return key->entry;
  }
}

// Everything queued is read first, so that an answer on its way is left to
// arrive whole; the keys among it are thrown away.
void TerminalKeyBuffer::discard_typed_ahead() {
  if (gone_ || !answers_due()) {
    held_.clear();
    held_changed();
    if (!gone_) source_.discard_queued();
    return;
  }
  std::optional<std::size_t> unfinished;
  if (read_queued()) {
    take_out_answers(nullptr);
    unfinished = growing_answer();
  }
  held_.erase(held_.begin(), unfinished ? held_.begin() + static_cast<std::ptrdiff_t>(*unfinished) : held_.end());
  held_changed();
}

void TerminalKeyBuffer::wait_and_discard_one_key() {
  if (gone_) return;
  wait_for_key_press();
  take_key();
}

// The queued keys are read first and everything is put back in order.
// While answers are due, what is left of the window is waited out for
// them, and the queue is read and the answers taken out even where nothing
// can go back, so that none reaches the shell.
void TerminalKeyBuffer::hand_back() {
  if (!gone_ && answers_due() && read_queued()) {
    take_out_answers(nullptr);
    read_answers_until(window_end_);
    drop_unfinished_answer();
  }
  if (!held_.empty() && !gone_ && source_.can_type_into()) {
    read_queued();
    std::vector<std::uint8_t> going_back;
    going_back.swap(held_);
    held_changed();  // a signal from here on types nothing back twice
    if (!gone_) source_.type_into(going_back);
    return;
  }
  held_.clear();
  held_changed();
}

}  // namespace korvidal::host::keys
