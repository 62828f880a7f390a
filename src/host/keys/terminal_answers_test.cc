#include "host/keys/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvidal::host::keys {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

constexpr AnswerKind kCursor = AnswerKind::kCursorPosition;
constexpr AnswerKind kVisibility = AnswerKind::kCursorVisibility;
constexpr AnswerKind kAttributes = AnswerKind::kDeviceAttributes;

struct AnswerCase {
  const char* name;
  std::string input;
  std::optional<TerminalAnswer> answer;
};

// clang-format off
const std::vector<AnswerCase> kCases = {
    {"CursorAlone", "\x1b[25;1R", TerminalAnswer{0, 7, kCursor, 25, 1}},
    {"CursorAfterTypedKeys", "ab\x1b[3;17R", TerminalAnswer{2, 7, kCursor, 3, 17}},
    {"CursorAfterAnArrowKey", "\x1b[A\x1b[12;40R", TerminalAnswer{3, 8, kCursor, 12, 40}},
    {"KeysAfterTheCursor", "\x1b[1;1Rxy", TerminalAnswer{0, 6, kCursor, 1, 1}},
    {"CursorNotYetComplete", "\x1b[25;1", std::nullopt},
    {"CursorShown", "\x1b[?25;1$y", TerminalAnswer{0, 9, kVisibility, 25, 1}},
    {"CursorHidden", "x\x1b[?25;2$y", TerminalAnswer{1, 9, kVisibility, 25, 2}},
    {"ModeNotKnownToTheTerminal", "\x1b[?25;0$y", TerminalAnswer{0, 9, kVisibility, 25, 0}},
    {"StateOfAnotherModeIsNoAnswer", "\x1b[?7;1$y", std::nullopt},
    {"AttributesOfAVt100", "\x1b[?1;2c", TerminalAnswer{0, 7, kAttributes, 0, 0}},
    {"AttributesOfTheLinuxConsole", "\x1b[?6c", TerminalAnswer{0, 5, kAttributes, 0, 0}},
    {"AttributesOfXterm", "\x1b[?64;1;2;6;9;15;18;21;22c", TerminalAnswer{0, 26, kAttributes, 0, 0}},
    {"AttributesWithoutTheQuestionMark", "\x1b[1;2c", TerminalAnswer{0, 6, kAttributes, 0, 0}},
    {"AllThreeInOrder", "\x1b[5;9R\x1b[?25;1$y\x1b[?1;2c", TerminalAnswer{0, 6, kCursor, 5, 9}},
    {"FunctionKeyIsNoAnswer", "\x1b[15~", std::nullopt},
    {"AltCIsNoAnswer", "\x1b" "c", std::nullopt},
    {"OnlyKeys", "x\r", std::nullopt},
};
// clang-format on

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class TerminalAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(TerminalAnswerTest, FindsTheFirstAnswerAmongKeys) {
  const AnswerCase& c = GetParam();
  EXPECT_EQ(find_answer(bytes_of(c.input)), c.answer);
}

INSTANTIATE_TEST_SUITE_P(Inputs, TerminalAnswerTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AnswerCase>& param_info) {
                           return param_info.param.name;
                         });

TEST(TerminalAnswerTest, AnAnswerWhoseRestHasNotArrived) {
  struct Case {
    const char* what;
    std::string input;
    std::optional<std::size_t> offset;
  };
  const Case cases[] = {
      {"Esc at the end", "ab\x1b", 2},
      {"the cursor answer cut short", "\x1b[24;", 0},
      {"the visibility answer cut before its last byte", "x\x1b[?25;2$", 1},
      {"the attributes cut short", "\x1b[?1;", 0},
      {"the attributes of xterm cut inside", "\x1b[?62;22", 0},
      {"the attributes without the question mark cut short", "\x1b[1;2;3", 0},
      {"the cursor answer cut after its Esc [", "q\x1b[", 1},
      {"only the visibility answer ends in $ y", "\x1b[?25;1$", 0},
      {"the state of another mode can grow into no answer", "\x1b[?7;1$", std::nullopt},
      {"a question mark after the row", "\x1b[5;?", std::nullopt},
      {"a key sequence with its final byte", "\x1b[2~", std::nullopt},
      {"Esc in front of an unfinished answer", "\x1b\x1b[24;", 1},
      {"a whole answer", "\x1b[24;1R", std::nullopt},
      {"a key sequence", "\x1b[1;5A", std::nullopt},
      {"Alt with a letter", "\x1bx", std::nullopt},
      {"keys only", "abc", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(unfinished_answer(bytes_of(c.input)), c.offset);
  }
}

TEST(TerminalAnswerTest, TheCursorIsHiddenOnlyWhenTheModeIsReset) {
  // The states a terminal reports: 0 not known, 1 set, 2 reset, 3
  // permanently set, 4 permanently reset.
  const bool hidden[] = {false, false, true, false, true};
  for (int state = 0; state <= 4; ++state) {
    SCOPED_TRACE(state);
    TerminalAnswer answer{0, 9, kVisibility, 25, state};
    EXPECT_EQ(reports_cursor_hidden(answer), hidden[state]);
  }
}

}  // namespace
}  // namespace korvidal::host::keys
