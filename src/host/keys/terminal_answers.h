// The terminal's answers to the start-up requests, which arrive as input
// among the keys: where the cursor is (ESC [ row ; column R), whether the
// cursor is shown (ESC [ ? 25 ; state $ y) and the device attributes
// (ESC [ ? attributes c). A terminal answers in the order it was asked, and
// every terminal answers the device attributes request, which is asked
// last: its answer tells that no other answer will come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace korvidal::host::keys {

enum class AnswerKind { kCursorPosition, kCursorVisibility, kDeviceAttributes };

struct TerminalAnswer {
  std::size_t offset = 0;  // where the answer starts in the input
  std::size_t length = 0;
  AnswerKind kind = AnswerKind::kCursorPosition;
  int first = 0;   // row; the mode asked about
  int second = 0;  // column; the mode's state
  friend bool operator==(const TerminalAnswer&, const TerminalAnswer&) = default;
};

// The first complete answer in `input`, if any.
std::optional<TerminalAnswer> find_answer(std::span<const std::uint8_t> input);

// Where an answer may have begun in `input` whose rest has not arrived yet:
// the offset of an escape sequence at the end that can still become one.
std::optional<std::size_t> unfinished_answer(std::span<const std::uint8_t> input);

// What the visibility answer says: the cursor was hidden when asked.
bool reports_cursor_hidden(const TerminalAnswer& answer);

}  // namespace korvidal::host::keys
