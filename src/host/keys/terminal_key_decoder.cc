#include "host/keys/terminal_key_decoder.h"

#include <array>
#include <string_view>
#include <vector>

#include "host/keys/pc_keys.h"

namespace korvidal::host::keys {
namespace {

// What the terminal sends and the PC entry it becomes.
//
//   one byte 1..127          that byte as the character (Enter 13, Tab 9,
//                            Ctrl with a letter 1..26, Ctrl+C 3); the erase
//                            character of the terminal gives 8, Backspace
//   byte 0 (Ctrl+2, Ctrl+@)  no character, scan code 3
//   UTF-8 character          one key, however many bytes; no usable value
//   ESC alone                Esc, 27 (alone: nothing follows within the
//                            caller's short wait, or the next byte cannot
//                            continue an escape sequence)
//   ESC + letter/digit/...   Alt with that key: Alt+Q..P 16..25,
//                            Alt+A..L 30..38, Alt+Z..M 44..50,
//                            Alt+1..9,0 120..129, Alt+- 130, Alt+= 131;
//                            Alt+Enter 28 and the rest keep their PC codes
//   ESC [ A..D, ESC O A..D   Up 72, Down 80, Right 77, Left 75
//   ESC [ H / F, ESC O H / F, ESC [ 1~ / 4~, ESC [ 7~ / 8~
//                            Home 71, End 79
//   ESC [ 2~ 3~ 5~ 6~        Insert 82, Delete 83, PgUp 73, PgDn 81
//   ESC O P..S, ESC [ 11~..14~, ESC [ [ A..E
//                            F1..F4 (F5) 59..62 (63)
//   ESC [ 15~ 17~..21~ 23~ 24~
//                            F5..F10 63..68, F11 133, F12 134
//   ESC [ Z                  Shift+Tab 15
//   ESC [ 1 ; m X, ESC [ n ; m ~, ESC O m X
//                            the same keys with Shift, Alt or Ctrl
//                            (m = 1 + Shift 1 + Alt 2 + Ctrl 4); the PC
//                            takes Alt before Ctrl before Shift
//
// The PC codes come from the table of PC keys (host/keys/pc_keys.h). Any other
// complete sequence (an unknown final byte, private parameters, Meta) is
// taken whole and has no PC scan code. Codes the key read gives no value
// for (Ctrl+Up 141, Alt with an arrow and the like) are kept all the same.

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::size_t kLongestSequence = 32;

using pc_keys::Held;
using pc_keys::Key;

using pc_keys::function_key;
using pc_keys::key_with_make_code;

DecodedKey with_code(std::size_t length, std::uint8_t scan_code) {
  return DecodedKey{length, KeyEntry{0, scan_code}};
}

DecodedKey unusable(std::size_t length) { return with_code(length, kNoScanCode); }

// The PC form of `key` for the xterm modifier parameter (1 = none); the
// PC takes Alt before Ctrl before Shift. `shift_implied`: the sequence
// itself stands for the key with Shift (back-tab).
std::uint8_t pc_code(const Key& key, int modifier, bool shift_implied = false) {
  if (modifier < 1 || modifier > 8) return kNoScanCode;  // Meta and beyond
  int bits = modifier - 1;
  if (shift_implied) bits |= 1;
  Held held = Held::kNone;
  if (bits & 2) {
    held = Held::kAlt;
  } else if (bits & 4) {
    held = Held::kCtrl;
  } else if (bits & 1) {
    held = Held::kShift;
  }
  std::uint8_t code = pc_keys::code(key, held);
  return code == pc_keys::kNoCode ? kNoScanCode : code;
}

// Alt with a key that has a character: ESC and the key's own byte.
std::uint8_t alt_code(std::uint8_t byte) {
  const Key* key = pc_keys::key_typing(static_cast<char>(byte));
  if (key == nullptr) return kNoScanCode;
  return pc_code(*key, 3);
}

bool is_parameter_byte(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate_byte(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool is_final_byte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// Where a control sequence that starts its parameters at `from` ends.
enum class SequenceEnd { kComplete, kIncomplete, kBroken };
struct SequenceScan {
  SequenceEnd end;
  std::size_t length;  // with the final byte when complete; the good bytes when broken
};

SequenceScan scan_sequence(std::span<const std::uint8_t> pending, std::size_t from) {
  std::size_t i = from;
  while (i < pending.size() && is_parameter_byte(pending[i])) ++i;
  while (i < pending.size() && is_intermediate_byte(pending[i])) ++i;
  if (i >= kLongestSequence) return {SequenceEnd::kBroken, kLongestSequence};
  if (i == pending.size()) return {SequenceEnd::kIncomplete, i};
  if (is_final_byte(pending[i])) return {SequenceEnd::kComplete, i + 1};
  return {SequenceEnd::kBroken, i};
}

// The numbers of a parameter string such as "1;5"; nothing when it holds
// anything but digits and semicolons (private or intermediate bytes).
std::optional<std::vector<int>> parameters(std::span<const std::uint8_t> bytes) {
  std::vector<int> numbers{0};
  for (std::uint8_t b : bytes) {
    if (b == ';') {
      numbers.push_back(0);
    } else if (b >= '0' && b <= '9') {
      if (numbers.back() > 999) return std::nullopt;
      numbers.back() = numbers.back() * 10 + (b - '0');
    } else {
      return std::nullopt;
    }
  }
  if (bytes.empty()) numbers.clear();
  return numbers;
}

// The key named by a final letter: cursor keys, Home, End, F1..F4, and
// back-tab (Shift+Tab).
const Key* letter_key(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return key_with_make_code(pc_keys::kUpMake);
    case 'B': return key_with_make_code(pc_keys::kDownMake);
    case 'C': return key_with_make_code(pc_keys::kRightMake);
    case 'D': return key_with_make_code(pc_keys::kLeftMake);
    case 'H': return key_with_make_code(pc_keys::kHomeMake);
    case 'F': return key_with_make_code(pc_keys::kEndMake);
    case 'P': return function_key(1);
    case 'Q': return function_key(2);
    case 'R': return function_key(3);
    case 'S': return function_key(4);
    case 'Z': return key_with_make_code(pc_keys::kTabMake);
    default: return nullptr;
  }
}

// The key named by the number of a "ESC [ n ~" sequence.
const Key* numbered_key(int number) {
  switch (number) {
    case 1:
    case 7: return key_with_make_code(pc_keys::kHomeMake);
    case 2: return key_with_make_code(pc_keys::kInsertMake);
    case 3: return key_with_make_code(pc_keys::kDeleteMake);
    case 4:
    case 8: return key_with_make_code(pc_keys::kEndMake);
    case 5: return key_with_make_code(pc_keys::kPageUpMake);
    case 6: return key_with_make_code(pc_keys::kPageDownMake);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return function_key(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return function_key(number - 11);
    case 23:
    case 24: return function_key(number - 12);
    default: return nullptr;
  }
}

// A complete "ESC [ params final" sequence.
std::uint8_t csi_code(std::span<const std::uint8_t> params_bytes, std::uint8_t final_byte) {
  std::optional<std::vector<int>> p = parameters(params_bytes);
  if (!p || p->size() > 2) return kNoScanCode;
  int modifier = p->size() == 2 ? (*p)[1] : 1;
  if (final_byte == '~') {
    const Key* key = p->empty() ? nullptr : numbered_key((*p)[0]);
    return key ? pc_code(*key, modifier) : kNoScanCode;
  }
  const Key* key = letter_key(final_byte);
  // A letter key carries 1 (or nothing) before its modifier.
  if (!key || (!p->empty() && (*p)[0] > 1)) return kNoScanCode;
  return pc_code(*key, modifier, final_byte == 'Z');
}

// A complete "ESC O [modifier] final" sequence.
std::uint8_t ss3_code(std::span<const std::uint8_t> params_bytes, std::uint8_t final_byte) {
  std::optional<std::vector<int>> p = parameters(params_bytes);
  const Key* key = letter_key(final_byte);
  if (!p || p->size() > 2 || !key || final_byte == 'Z') return kNoScanCode;
  int modifier = p->empty() ? 1 : p->back();
  return pc_code(*key, modifier == 0 ? 1 : modifier);
}

std::optional<DecodedKey> decode_linux_function_key(std::span<const std::uint8_t> pending, bool more_may_come) {
  if (pending.size() < 4) return more_may_come ? std::nullopt : std::optional(unusable(pending.size()));
  std::uint8_t letter = pending[3];
  if (letter >= 'A' && letter <= 'E') return with_code(4, function_key(letter - 'A' + 1)->forms.plain);
  return is_final_byte(letter) ? unusable(4) : unusable(3);
}

// After ESC [ or ESC O: the rest of the sequence.
std::optional<DecodedKey> decode_sequence(std::span<const std::uint8_t> pending, bool more_may_come, bool csi) {
  SequenceScan scan = scan_sequence(pending, 2);
  if (scan.end == SequenceEnd::kIncomplete) {
    if (more_may_come) return std::nullopt;
    return unusable(scan.length);
  }
  if (scan.end == SequenceEnd::kBroken) return unusable(scan.length);
  auto params_bytes = pending.subspan(2, scan.length - 3);
  std::uint8_t final_byte = pending[scan.length - 1];
  return with_code(scan.length, csi ? csi_code(params_bytes, final_byte) : ss3_code(params_bytes, final_byte));
}

std::optional<DecodedKey> decode_escape(std::span<const std::uint8_t> pending, bool more_may_come,
                                        KeyDecoderSettings settings) {
  const DecodedKey esc_alone{1, KeyEntry{kEsc, kNoScanCode}};
  if (pending.size() == 1) return more_may_come ? std::nullopt : std::optional(esc_alone);
  std::uint8_t next = pending[1];
  if (next == '[' || next == 'O') {
    // Alone, ESC [ and ESC O are Alt+[ and Alt+O.
    if (pending.size() == 2) return more_may_come ? std::nullopt : std::optional(with_code(2, alt_code(next)));
    if (next == '[' && pending[2] == '[') return decode_linux_function_key(pending, more_may_come);
    if (next == 'O' && !is_parameter_byte(pending[2]) && !is_final_byte(pending[2]))
      return with_code(2, alt_code(next));
    return decode_sequence(pending, more_may_come, next == '[');
  }
  if (next == settings.erase_character || next == 0x7F) {
    return with_code(2, key_with_make_code(pc_keys::kBackspaceMake)->forms.alt);  // Alt+Backspace
  }
  if (next == kCarriageReturn || (next >= 0x20 && next < 0x7F)) return with_code(2, alt_code(next));
  return esc_alone;  // a control byte, another ESC or a non-ASCII byte: a key of its own
}

std::size_t utf8_length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;  // not a lead byte: a byte of its own
}

std::optional<DecodedKey> decode_utf8(std::span<const std::uint8_t> pending, bool more_may_come) {
  std::size_t length = utf8_length(pending[0]);
  if (length == 1) return DecodedKey{1, KeyEntry{pending[0], kNoScanCode}};
  for (std::size_t i = 1; i < length; ++i) {
    if (i == pending.size()) return more_may_come ? std::nullopt : std::optional(unusable(i));
    if ((pending[i] & 0xC0) != 0x80) return unusable(i);  // cut short: what came so far
  }
  return unusable(length);
}

}  // namespace

std::optional<DecodedKey> decode_key(std::span<const std::uint8_t> pending, bool more_may_come,
                                     KeyDecoderSettings settings) {
  if (pending.empty()) return std::nullopt;
  std::uint8_t first = pending[0];
  if (first == kEsc) return decode_escape(pending, more_may_come, settings);
  if (first >= 0x80) return decode_utf8(pending, more_may_come);
  if (first == 0) return with_code(1, key_with_make_code(pc_keys::kTwoMake)->forms.ctrl);  // Ctrl+2, the NUL key
  if (first == settings.erase_character) return DecodedKey{1, KeyEntry{kBackspace, kNoScanCode}};
  return DecodedKey{1, KeyEntry{first, kNoScanCode}};
}

}  // namespace korvidal::host::keys
