/*
 * Builds the report by appending table texts around the module name and two hex numbers.
 */
#include "errors/error_report.h"

#include "errors/message_table.h"

namespace korvidal::errors {
namespace {

void append_hex4(std::string& out, std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The highest four bits go first and leading zeros stay, so 0x0047 gives 0, 0, 4, 7.
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string report_bytes(ErrorCode code, std::uint16_t load_base, std::uint16_t location) {
  std::string out = "\r\n";
  out += message_text(code);
  out += message_text(piece::kIn);
  out += message_text(piece::kModule);
  out += kModuleName;
  out += message_text(piece::kAtAddress);
  append_hex4(out, load_base);
  out += ':';
  append_hex4(out, location);
  out += "\r\n";
  return out;
}

}  // namespace korvidal::errors
