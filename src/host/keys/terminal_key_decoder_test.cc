/*
 * Runs decode_key() over a table of byte sequences such as terminals send and checks how many
 * bytes the front key takes and which character or scan code it becomes. Each row also says
 * whether more bytes may follow, which settles unfinished input: ESC alone waits while they may
 * and is character 27 when they may not. One parameterised test goes through the rows, whose
 * expected keys are built with character() and scan(). For a key without a character the test also
 * asks pc_keys::gives_key_value() whether the key read has a value for that scan code, and
 * compares the outcome with the row.
 */
#include "host/keys/terminal_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys/pc_keys.h"

namespace korvidal::host::keys {
namespace {

// Has two uses in the table: character() pairs it with a byte that is the whole key, and scan()
// with character 0 marks input that is consumed without being recognised, such as ESC [ 9 9 ~,
// which takes five bytes.
constexpr std::uint8_t kNone = kNoScanCode;

// A hex escape in a literal swallows every hex digit after it, so a row for ESC and then a digit
// splits the literal ("\x1b" "1"). A literal also ends at its first zero byte, so the Ctrl-Space
// row builds its string by count instead.
struct DecoderCase {
  const char* name;
  std::string bytes;
  // Decides between waiting and settling for what is there. ESC [ gives no key while this is true;
  // when it is false, the same two bytes are Alt with the bracket key, scan code 26.
  bool more_may_come;
  std::optional<DecodedKey> key;  // nothing: wait for more bytes
  // Compared only when the decoded character is 0; for characters and for waits the test does not
  // look at it.
  std::string value;              // for a key without a character: what the key read gives
  // With the default, byte 0x7F decodes to character 8. The row that sets 8 here expects 0x7F to
  // stay character 127.
  int erase_character = 0x7F;     // the terminal's erase byte
};

// The length counts the bytes taken from the front, not those supplied: "ab" expects length 1 and
// leaves the b.
DecodedKey character(std::size_t length, std::uint8_t c) { return {length, KeyEntry{c, kNone}}; }
// Character 0 says that the scan code identifies the key. ESC [ 1 ; 5 D is six bytes and expects
// scan(6, 115).
DecodedKey scan(std::size_t length, std::uint8_t code) { return {length, KeyEntry{0, code}}; }
// The value of a key without a character: a zero byte, then the scan code. The braces make a
// string of exactly two bytes, so the leading zero is kept and two(72) has size 2.
std::string two(std::uint8_t code) { return std::string{'\0', static_cast<char>(code)}; }

// Bytes after the key belong to the next key and must be left alone.
// clang-format off
const std::vector<DecoderCase> kCases = {
    {"LowerX", "x", true, character(1, 'x'), "x"},
    {"UpperX", "X", true, character(1, 'X'), "X"},
    {"LetterFollowedByMore", "ab", true, character(1, 'a'), "a"},
    {"Enter", "\r", true, character(1, 13), "\r"},
    {"CtrlJ", "\n", true, character(1, 10), "\n"},
    {"Tab", "\t", true, character(1, 9), "\t"},
    {"CtrlC", "\x03", true, character(1, 3), "\x03"},
    {"CtrlZ", "\x1a", true, character(1, 26), "\x1a"},
    {"EraseCharacterIsBackspace", "\x7f", true, character(1, 8), "\b"},
    {"CtrlH", "\b", true, character(1, 8), "\b"},
    {"DelWhenEraseIsCtrlH", "\x7f", true, character(1, 127), "\x7f", 8},
    {"CtrlSpaceIsCtrl2", std::string(1, '\0'), true, scan(1, 3), two(3)},
    {"EscAloneWaits", "\x1b", true, std::nullopt, ""},
    {"EscAloneAtTheEnd", "\x1b", false, character(1, 27), "\x1b"},
    {"EscThenEsc", "\x1b\x1b", true, character(1, 27), "\x1b"},
    {"EscThenControlByte", "\x1b\x03", true, character(1, 27), "\x1b"},
    {"AltX", "\x1bx", true, scan(2, 45), two(45)},
    {"AltShiftX", "\x1bX", true, scan(2, 45), two(45)},
    {"AltQ", "\x1bq", true, scan(2, 16), two(16)},
    {"AltL", "\x1bl", true, scan(2, 38), two(38)},
    {"AltM", "\x1bm", true, scan(2, 50), two(50)},
    {"Alt1", "\x1b" "1", true, scan(2, 120), two(120)},
    {"Alt0", "\x1b" "0", true, scan(2, 129), two(129)},
    {"AltMinus", "\x1b-", true, scan(2, 130), two(130)},
    {"AltEquals", "\x1b=", true, scan(2, 131), two(131)},
    {"AltEnterHasNoValue", "\x1b\r", true, scan(2, 28), ""},
    {"AltBackspaceHasNoValue", "\x1b\x7f", true, scan(2, 14), ""},
    {"AltBracketAlone", "\x1b[", false, scan(2, 26), ""},
    {"AltOAlone", "\x1bO", false, scan(2, 24), two(24)},
    {"CsiStartWaits", "\x1b[", true, std::nullopt, ""},
    {"CsiParameterWaits", "\x1b[1;5", true, std::nullopt, ""},
    {"Up", "\x1b[A", true, scan(3, 72), two(72)},
    {"Down", "\x1b[B", true, scan(3, 80), two(80)},
    {"Right", "\x1b[C", true, scan(3, 77), two(77)},
    {"Left", "\x1b[D", true, scan(3, 75), two(75)},
    {"UpThenMore", "\x1b[Ax", true, scan(3, 72), two(72)},
    {"UpApplicationMode", "\x1bOA", true, scan(3, 72), two(72)},
    {"ShiftUp", "\x1b[1;2A", true, scan(6, 72), two(72)},
    {"CtrlUpHasNoValue", "\x1b[1;5A", true, scan(6, 141), ""},
    {"CtrlDownHasNoValue", "\x1b[1;5B", true, scan(6, 145), ""},
    {"AltUpHasNoValue", "\x1b[1;3A", true, scan(6, 152), ""},
    {"CtrlLeft", "\x1b[1;5D", true, scan(6, 115), two(115)},
    {"CtrlRight", "\x1b[1;5C", true, scan(6, 116), two(116)},
    {"Home", "\x1b[H", true, scan(3, 71), two(71)},
    {"HomeApplicationMode", "\x1bOH", true, scan(3, 71), two(71)},
    {"HomeVt220", "\x1b[1~", true, scan(4, 71), two(71)},
    {"HomeRxvt", "\x1b[7~", true, scan(4, 71), two(71)},
    {"End", "\x1b[F", true, scan(3, 79), two(79)},
    {"EndVt220", "\x1b[4~", true, scan(4, 79), two(79)},
    {"CtrlHome", "\x1b[1;5H", true, scan(6, 119), two(119)},
    {"CtrlEnd", "\x1b[1;5F", true, scan(6, 117), two(117)},
    {"Insert", "\x1b[2~", true, scan(4, 82), two(82)},
    {"Delete", "\x1b[3~", true, scan(4, 83), two(83)},
    {"PageUp", "\x1b[5~", true, scan(4, 73), two(73)},
    {"PageDown", "\x1b[6~", true, scan(4, 81), two(81)},
    {"CtrlPageUp", "\x1b[5;5~", true, scan(6, 132), two(132)},
    {"CtrlPageDown", "\x1b[6;5~", true, scan(6, 118), two(118)},
    {"F1", "\x1bOP", true, scan(3, 59), two(59)},
    {"F4", "\x1bOS", true, scan(3, 62), two(62)},
    {"F1Vt220", "\x1b[11~", true, scan(5, 59), two(59)},
    {"F1LinuxConsole", "\x1b[[A", true, scan(4, 59), two(59)},
    {"F5LinuxConsole", "\x1b[[E", true, scan(4, 63), two(63)},
    {"F5", "\x1b[15~", true, scan(5, 63), two(63)},
    {"F6", "\x1b[17~", true, scan(5, 64), two(64)},
    {"F10", "\x1b[21~", true, scan(5, 68), two(68)},
    {"F11", "\x1b[23~", true, scan(5, 133), two(133)},
    {"F12", "\x1b[24~", true, scan(5, 134), two(134)},
    {"ShiftF1", "\x1b[1;2P", true, scan(6, 84), two(84)},
    {"ShiftF1OldXterm", "\x1bO2P", true, scan(4, 84), two(84)},
    {"CtrlF1", "\x1b[1;5P", true, scan(6, 94), two(94)},
    {"AltF1", "\x1b[1;3P", true, scan(6, 104), two(104)},
    {"ShiftF10", "\x1b[21;2~", true, scan(7, 93), two(93)},
    {"CtrlF10", "\x1b[21;5~", true, scan(7, 103), two(103)},
    {"AltF10", "\x1b[21;3~", true, scan(7, 113), two(113)},
    {"ShiftF12", "\x1b[24;2~", true, scan(7, 136), two(136)},
    {"CtrlF11", "\x1b[23;5~", true, scan(7, 137), two(137)},
    {"AltF12", "\x1b[24;3~", true, scan(7, 140), two(140)},
    {"AltTakesPrecedenceOverCtrl", "\x1b[1;7P", true, scan(6, 104), two(104)},
    {"ShiftTab", "\x1b[Z", true, scan(3, 15), two(15)},
    {"MetaModifierUnknown", "\x1b[1;9A", true, scan(6, kNone), ""},
    {"UnknownNumberedKey", "\x1b[99~", true, scan(5, kNone), ""},
    {"UnknownFinalByte", "\x1b[5x", true, scan(4, kNone), ""},
    {"PrivateParameters", "\x1b[?1;2c", true, scan(7, kNone), ""},
    {"LetterKeyWithOddNumber", "\x1b[3A", true, scan(4, kNone), ""},
    {"UnfinishedSequenceAtTheEnd", "\x1b[1;5", false, scan(5, kNone), ""},
    {"BrokenSequenceStopsBeforeTheBadByte", "\x1b[1\x03", true, scan(3, kNone), ""},
    {"OverlongSequenceIsCut", "\x1b[" + std::string(40, '1'), true, scan(32, kNone), ""},
    {"Utf8TwoBytes", "\xc3\xa9", true, scan(2, kNone), ""},
    {"Utf8ThreeBytesThenX", "\xe2\x82\xacx", true, scan(3, kNone), ""},
    {"Utf8FourBytes", "\xf0\x9f\x98\x80", true, scan(4, kNone), ""},
    {"Utf8StartWaits", "\xe2\x82", true, std::nullopt, ""},
    {"Utf8CutShortAtTheEnd", "\xe2\x82", false, scan(2, kNone), ""},
    {"Utf8CutShortByAnotherKey", "\xe2x", true, scan(1, kNone), ""},
    {"StrayContinuationByteIsItself", "\xa9", true, character(1, 0xA9), "\xa9"},
    {"LoneUtf8LeadByteHasNoValue", "\xe0", false, scan(1, kNone), ""},
    {"Byte253HasNoValue", "\xfd", true, character(1, 0xFD), ""},
};
// clang-format on

// Test names and failure messages show the case by its name.
void PrintTo(const DecoderCase& c, std::ostream* out) { *out << c.name; }

// Holds no state; it only carries the row to the test.
class TerminalKeyDecoderTest : public testing::TestWithParam<DecoderCase> {};

TEST_P(TerminalKeyDecoderTest, DecodesTheFrontKey) {
  const DecoderCase& c = GetParam();
  // Converting to unsigned bytes keeps those above 0x7F positive where char is signed: \xc3
  // arrives as 195, not as -61.
  std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
  std::optional<DecodedKey> got = decode_key(bytes, c.more_may_come, KeyDecoderSettings{c.erase_character});
  // An assertion rather than an expectation, because the lines below read through both optionals
  // and must not run when only one of them holds a key.
  ASSERT_EQ(got.has_value(), c.key.has_value());
  // Both sides agree that more bytes are needed, so there is no key to compare.
  if (!got) return;
  EXPECT_EQ(got->length, c.key->length);
  EXPECT_EQ(got->entry.character, c.key->entry.character);
  EXPECT_EQ(got->entry.scan_code, c.key->entry.scan_code);
  // A character is its own value, so only scan codes are put to gives_key_value(). Code 115
  // (Ctrl-Left) must give the two bytes 0 and 115, while code 141 (Ctrl-Up) must give an empty
  // string.
  if (got->entry.character == 0) {
    bool valued = pc_keys::gives_key_value(got->entry.scan_code);
    EXPECT_EQ(valued ? two(got->entry.scan_code) : std::string(), c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, TerminalKeyDecoderTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DecoderCase>& param_info) {
                           // GoogleTest takes only letters, digits and underscores in such a name
                           // and needs each to be unique, so a new row must have its own name in
                           // that form.
                           return param_info.param.name;
                         });

}  // namespace
}  // namespace korvidal::host::keys
