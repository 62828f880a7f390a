#include "host/keys/terminal_answers.h"

namespace korvidal::host::keys {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr int kCursorVisibilityMode = 25;

// The mode states a terminal reports: 2 reset, 4 permanently reset.
constexpr int kReset = 2;
constexpr int kPermanentlyReset = 4;

// Reads the decimal number at `at`; nothing when there is no digit there.
std::optional<int> number_at(std::span<const std::uint8_t> input, std::size_t& at) {
  std::size_t start = at;
  int value = 0;
  while (at < input.size() && input[at] >= '0' && input[at] <= '9' && at - start < 5) {
    value = value * 10 + (input[at] - '0');
    ++at;
  }
  if (at == start) return std::nullopt;
  return value;
}

bool byte_at(std::span<const std::uint8_t> input, std::size_t at, std::uint8_t byte) {
  return at < input.size() && input[at] == byte;
}

// ESC [ row ; column R
std::optional<TerminalAnswer> cursor_position_at(std::span<const std::uint8_t> input, std::size_t offset) {
  std::size_t at = offset + 2;
  std::optional<int> row = number_at(input, at);
  if (!row || !byte_at(input, at, ';')) return std::nullopt;
  ++at;
  std::optional<int> column = number_at(input, at);
  if (!column || !byte_at(input, at, 'R')) return std::nullopt;
  return TerminalAnswer{offset, at + 1 - offset, AnswerKind::kCursorPosition, *row, *column};
}

// ESC [ ? mode ; state $ y
std::optional<TerminalAnswer> mode_state_at(std::span<const std::uint8_t> input, std::size_t offset) {
  std::size_t at = offset + 2;
  if (!byte_at(input, at, '?')) return std::nullopt;
  ++at;
  std::optional<int> mode = number_at(input, at);
  if (!mode || !byte_at(input, at, ';')) return std::nullopt;
  ++at;
  std::optional<int> state = number_at(input, at);
  if (!state || !byte_at(input, at, '$') || !byte_at(input, at + 1, 'y')) return std::nullopt;
  return TerminalAnswer{offset, at + 2 - offset, AnswerKind::kCursorVisibility, *mode, *state};
}

// ESC [ ? attributes c, the question mark left out by some terminals
std::optional<TerminalAnswer> device_attributes_at(std::span<const std::uint8_t> input, std::size_t offset) {
  std::size_t at = offset + 2;
  if (byte_at(input, at, '?')) ++at;
  while (at < input.size() && ((input[at] >= '0' && input[at] <= '9') || input[at] == ';')) ++at;
  if (!byte_at(input, at, 'c')) return std::nullopt;
  return TerminalAnswer{offset, at + 1 - offset, AnswerKind::kDeviceAttributes, 0, 0};
}

std::optional<TerminalAnswer> answer_at(std::span<const std::uint8_t> input, std::size_t offset) {
  if (!byte_at(input, offset, kEsc) || !byte_at(input, offset + 1, '[')) return std::nullopt;
  if (auto answer = cursor_position_at(input, offset)) return answer;
  if (auto answer = mode_state_at(input, offset)) {
    if (answer->first == kCursorVisibilityMode) return answer;
    return std::nullopt;
  }
  return device_attributes_at(input, offset);
}

// Whether input[offset..] is the start of one of the answers: ESC, then
// [, then what the answers hold before their last byte.
bool could_become_answer(std::span<const std::uint8_t> input, std::size_t offset) {
  std::size_t at = offset + 1;
  if (at == input.size()) return true;
  if (input[at] != '[') return false;
  ++at;
  if (byte_at(input, at, '?')) ++at;
  while (at < input.size() && ((input[at] >= '0' && input[at] <= '9') || input[at] == ';')) ++at;
  if (byte_at(input, at, '$')) ++at;
  return at == input.size();
}

}  // namespace

std::optional<TerminalAnswer> find_answer(std::span<const std::uint8_t> input) {
  for (std::size_t offset = 0; offset < input.size(); ++offset) {
    if (std::optional<TerminalAnswer> answer = answer_at(input, offset)) return answer;
  }
  return std::nullopt;
}

std::optional<std::size_t> unfinished_answer(std::span<const std::uint8_t> input) {
  for (std::size_t offset = 0; offset < input.size(); ++offset) {
    if (input[offset] == kEsc && could_become_answer(input, offset)) return offset;
  }
  return std::nullopt;
}

bool reports_cursor_hidden(const TerminalAnswer& answer) {
  return answer.kind == AnswerKind::kCursorVisibility &&
         (answer.second == kReset || answer.second == kPermanentlyReset);
}

}  // namespace korvidal::host::keys
