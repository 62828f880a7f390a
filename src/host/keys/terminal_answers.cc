#include "host/keys/terminal_answers.h"

namespace korvidal::host::keys {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr int kCursorVisibilityMode = 25;
constexpr std::size_t kMostDigits = 5;

// The mode states a terminal reports: 2 reset, 4 permanently reset.
constexpr int kReset = 2;
constexpr int kPermanentlyReset = 4;

// Reads one answer's shape from `offset` on. Each step either matches and
// moves on, or fails: on a byte that does not fit, or because the input
// ends first. Input that ended first can still grow into the shape.
class ShapeReader {
 public:
  ShapeReader(std::span<const std::uint8_t> input, std::size_t offset) : input_(input), at_(offset) {}

  bool byte(std::uint8_t wanted) {
    if (at_ == input_.size()) return ran_out();
    if (input_[at_] != wanted) return false;
    ++at_;
    return true;
  }

  // The byte if it is there; none is fine too.
  bool optional_byte(std::uint8_t wanted) {
    if (at_ == input_.size()) return ran_out();
    if (input_[at_] == wanted) ++at_;
    return true;
  }

  // A decimal number of one to five digits.
  bool number(int& value) {
    std::size_t start = at_;
    value = 0;
    while (at_ < input_.size() && is_digit(input_[at_])) {
      if (at_ - start == kMostDigits) return false;
      value = value * 10 + (input_[at_] - '0');
      ++at_;
    }
    if (at_ == input_.size()) return ran_out();
    return at_ > start;
  }

  // Digits and semicolons, as many as there are.
  bool parameters() {
    while (at_ < input_.size() && (is_digit(input_[at_]) || input_[at_] == ';')) ++at_;
    if (at_ == input_.size()) return ran_out();
    return true;
  }

  bool input_ended() const { return input_ended_; }
  std::size_t at() const { return at_; }

 private:
  static bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

  bool ran_out() {
    input_ended_ = true;
    return false;
  }

  std::span<const std::uint8_t> input_;
  std::size_t at_;
  bool input_ended_ = false;
};

// What the input from an offset on is to one shape.
struct Fit {
  enum Kind { kNo, kCanGrow, kWhole } kind = kNo;
  TerminalAnswer answer;
};

Fit whole(std::size_t offset, const ShapeReader& reader, AnswerKind kind, int first, int second) {
  return Fit{Fit::kWhole, TerminalAnswer{offset, reader.at() - offset, kind, first, second}};
}

Fit no_fit(const ShapeReader& reader) { return Fit{reader.input_ended() ? Fit::kCanGrow : Fit::kNo, {}}; }

// Whether a number read so far, `value`, can still become `wanted` as more
// digits come (leading zeros included).
bool can_grow_into(int value, int wanted) {
  for (int prefix = wanted;; prefix /= 10) {
    if (prefix == value) return true;
    if (prefix == 0) return false;
  }
}

// ESC [ row ; column R
Fit cursor_position(std::span<const std::uint8_t> input, std::size_t offset) {
  ShapeReader reader(input, offset);
  int row = 0;
  int column = 0;
  if (reader.byte(kEsc) && reader.byte('[') && reader.number(row) && reader.byte(';') && reader.number(column) &&
      reader.byte('R')) {
    return whole(offset, reader, AnswerKind::kCursorPosition, row, column);
  }
  return no_fit(reader);
}

// ESC [ ? 25 ; state $ y
Fit cursor_visibility(std::span<const std::uint8_t> input, std::size_t offset) {
  ShapeReader reader(input, offset);
  int mode = 0;
  int state = 0;
  if (!(reader.byte(kEsc) && reader.byte('[') && reader.byte('?') && reader.number(mode))) {
    if (reader.input_ended() && !can_grow_into(mode, kCursorVisibilityMode)) return Fit{};
    return no_fit(reader);
  }
  if (mode != kCursorVisibilityMode) return Fit{};
  if (reader.byte(';') && reader.number(state) && reader.byte('$') && reader.byte('y')) {
    return whole(offset, reader, AnswerKind::kCursorVisibility, mode, state);
  }
  return no_fit(reader);
}

// ESC [ ? attributes c, the question mark left out by some terminals
Fit device_attributes(std::span<const std::uint8_t> input, std::size_t offset) {
  ShapeReader reader(input, offset);
  if (reader.byte(kEsc) && reader.byte('[') && reader.optional_byte('?') && reader.parameters() &&
      reader.byte('c')) {
    return whole(offset, reader, AnswerKind::kDeviceAttributes, 0, 0);
  }
  return no_fit(reader);
}

constexpr Fit (*kShapes[])(std::span<const std::uint8_t>, std::size_t) = {cursor_position, cursor_visibility,
                                                                          device_attributes};

}  // namespace

std::optional<TerminalAnswer> find_answer(std::span<const std::uint8_t> input) {
  for (std::size_t offset = 0; offset < input.size(); ++offset) {
    if (input[offset] != kEsc) continue;
    for (auto shape : kShapes) {
      Fit fit = shape(input, offset);
      if (fit.kind == Fit::kWhole) return fit.answer;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> unfinished_answer(std::span<const std::uint8_t> input) {
  for (std::size_t offset = 0; offset < input.size(); ++offset) {
    if (input[offset] != kEsc) continue;
    for (auto shape : kShapes) {
      if (shape(input, offset).kind == Fit::kCanGrow) return offset;
    }
  }
  return std::nullopt;
}

bool reports_cursor_hidden(const TerminalAnswer& answer) {
  return answer.kind == AnswerKind::kCursorVisibility &&
         (answer.second == kReset || answer.second == kPermanentlyReset);
}

}  // namespace korvidal::host::keys
