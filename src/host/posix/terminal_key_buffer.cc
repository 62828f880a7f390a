#include "host/posix/terminal_key_buffer.h"

#include <algorithm>

namespace korvidal::host::posix {
namespace {

// How long the key read waits for the rest of an escape sequence or of a
// UTF-8 character whose first bytes are there. A terminal sends a key's
// bytes together, so an Esc with nothing after it within this time is the
// Esc key itself.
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

std::optional<CursorReport> TerminalKeyBuffer::await_cursor_report(int milliseconds) {
  std::int64_t deadline = source_.milliseconds_now() + milliseconds;
  while (more_within(deadline)) {
    std::size_t queued = std::max<std::size_t>(source_.bytes_queued(), 1);
    for (std::size_t i = 0; i < queued; ++i) {
      if (!read_into_held()) return std::nullopt;
    }
    if (std::optional<CursorReport> report = find_cursor_report(held_)) {
      auto from = held_.begin() + static_cast<std::ptrdiff_t>(report->offset);
      held_.erase(from, from + static_cast<std::ptrdiff_t>(report->length));
      return report;
    }
  }
  return std::nullopt;
}

// The bytes queued when the wait begins are counted, and the wait ends when
// the count grows.
void TerminalKeyBuffer::wait_for_key_press() {
  if (gone_) return;
  if (source_.wait_for_more_than(source_.bytes_queued(), -1) == Arrival::kGone) gone_ = true;
}

// Held bytes first, then bytes from the terminal's queue one at a time,
// only as many as the key needs.
std::optional<KeyEntry> TerminalKeyBuffer::take_key() {
  if (held_.empty() && (gone_ || source_.bytes_queued() == 0 || !read_into_held())) return std::nullopt;
  std::int64_t deadline = source_.milliseconds_now() + kRestOfKeyMilliseconds;
  for (;;) {
    std::optional<DecodedKey> key = decode_key(held_, !gone_, settings_);
    if (!key && (!more_within(deadline) || !read_into_held())) key = decode_key(held_, false, settings_);
    if (key) {
      held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(key->length));
      return key->entry;
    }
  }
}

void TerminalKeyBuffer::discard_typed_ahead() {
  held_.clear();
  if (!gone_) source_.discard_queued();
}

void TerminalKeyBuffer::wait_and_discard_one_key() {
  if (gone_) return;
  wait_for_key_press();
  take_key();
}

// The queued keys are read first and everything is put back in order.
void TerminalKeyBuffer::hand_back() {
  if (held_.empty() || gone_) return;
  if (source_.can_type_into()) {
    while (source_.bytes_queued() > 0 && read_into_held()) {
    }
    if (!gone_) source_.type_into(held_);
  }
  held_.clear();
}

}  // namespace korvidal::host::posix
