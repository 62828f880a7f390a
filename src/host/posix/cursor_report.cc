/*
 * Tries each offset in turn and returns the first place where a whole answer parses, so keys
 * before it are skipped and a cut-off answer yields nothing.
 */
#include "host/posix/cursor_report.h"

namespace korvidal::host::posix {
namespace {

// Reads the decimal number at `at`; nothing when there is no digit there.
std::optional<int> number_at(std::span<const std::uint8_t> input, std::size_t& at) {
  std::size_t start = at;
  int value = 0;
  // Five digits at most keep value within 99999; a sixth digit then fails the separator check in
  // report_at().
  while (at < input.size() && input[at] >= '0' && input[at] <= '9' && at - start < 5) {
    value = value * 10 + (input[at] - '0');
    ++at;
  }
  if (at == start) return std::nullopt;
  return value;
}

std::optional<CursorReport> report_at(std::span<const std::uint8_t> input, std::size_t offset) {
  std::size_t at = offset;
  if (at + 1 >= input.size() || input[at] != 0x1B || input[at + 1] != '[') return std::nullopt;
  at += 2;
  std::optional<int> row = number_at(input, at);
  if (!row || at >= input.size() || input[at] != ';') return std::nullopt;
  ++at;
  std::optional<int> column = number_at(input, at);
  if (!column || at >= input.size() || input[at] != 'R') return std::nullopt;
  // Here at stands on the R: for ab ESC [3;17R, offset is 2 and at is 8, so the length is 7.
  return CursorReport{offset, at + 1 - offset, *row, *column};
}

}  // namespace

std::optional<CursorReport> find_cursor_report(std::span<const std::uint8_t> input) {
  for (std::size_t offset = 0; offset < input.size(); ++offset) {
    if (std::optional<CursorReport> report = report_at(input, offset)) return report;
  }
  return std::nullopt;
}

}  // namespace korvidal::host::posix
