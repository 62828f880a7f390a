#include "host/keys/pc_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvidal::host::pc_keys {
namespace {

TEST(PcKeysTest, EachKeyIsFoundByItsMakeCodeAndItsCharacter) {
  for (const Key& key : keys()) {
    SCOPED_TRACE(key.name);
    EXPECT_EQ(key_with_make_code(key.make_code), &key);
    if (key.character != 0) {
      EXPECT_EQ(key_typing(key.character), &key);
    }
  }
  EXPECT_EQ(key_typing('X'), key_typing('x'));
  EXPECT_EQ(key_typing(' '), nullptr);
}

// The codes the key read gives a value for, as ranges: Ctrl+2 (3),
// Shift+Tab and Alt with Q..P (15..25), Alt with A..L (30..38) and Z..M
// (44..50), F1..F10 (59..68), Home, Up, Page Up (71..73), Left (75), Right
// (77), and End up to Alt+F12 (79..140).
TEST(PcKeysTest, TheKeyReadGivesAValueForTheseCodesOnly) {
  const std::pair<int, int> valued[] = {{3, 3},   {15, 25}, {30, 38}, {44, 50}, {59, 68},
                                        {71, 73}, {75, 75}, {77, 77}, {79, 140}};
  for (int given = 0; given <= 255; ++given) {
    SCOPED_TRACE(given);
    bool expected = false;
    for (auto [low, high] : valued) expected = expected || (given >= low && given <= high);
    EXPECT_EQ(gives_key_value(static_cast<std::uint8_t>(given)), expected);
  }
}

// Keys in the forms the key read knows, and some it does not, by name.
TEST(PcKeysTest, KeysGiveTheseCodesHeldThatWay) {
  struct Case {
    std::string_view key;
    Held held;
    int code;  // 0: none
    bool valued;
  };
  // clang-format off
  const Case cases[] = {
      {"2", Held::kCtrl, 3, true},          {"2", Held::kAlt, 121, true},
      {"Tab", Held::kNone, 0, false},       {"Tab", Held::kShift, 15, true},
      {"Tab", Held::kCtrl, 148, false},     {"Tab", Held::kAlt, 165, false},
      {"X", Held::kAlt, 45, true},          {"X", Held::kNone, 0, false},
      {"[", Held::kAlt, 26, false},         {"Enter", Held::kAlt, 28, false},
      {"F1", Held::kNone, 59, true},        {"F10", Held::kAlt, 113, true},
      {"F11", Held::kNone, 133, true},      {"F12", Held::kAlt, 140, true},
      {"Home", Held::kCtrl, 119, true},     {"Home", Held::kAlt, 151, false},
      {"Up", Held::kShift, 72, true},       {"Up", Held::kCtrl, 141, false},
      {"Delete", Held::kNone, 83, true},    {"Delete", Held::kCtrl, 147, false},
      {"Print Screen", Held::kCtrl, 114, true}, {"Print Screen", Held::kNone, 0, false},
      {"keypad -", Held::kCtrl, 142, false}, {"keypad 5", Held::kCtrl, 143, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " held " << static_cast<int>(c.held));
    const Key* key = nullptr;
    for (const Key& k : keys()) {
      if (k.name == c.key) key = &k;
    }
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(code(*key, c.held), c.code);
    if (c.code != 0) {
      EXPECT_EQ(gives_key_value(static_cast<std::uint8_t>(c.code)), c.valued);
    }
  }
}

// A code names one key: the key read could not tell two keys apart that
// give the same code (one key may give it in several forms, as the cursor
// keys alone and with Shift do).
TEST(PcKeysTest, NoTwoKeysGiveTheSameCode) {
  std::map<std::uint8_t, std::string_view> key_of_code;
  for (const Key& key : keys()) {
    for (Held held : {Held::kNone, Held::kShift, Held::kCtrl, Held::kAlt}) {
      std::uint8_t given = code(key, held);
      if (given == kNoCode) continue;
      auto [known, added] = key_of_code.emplace(given, key.name);
      EXPECT_TRUE(added || known->second == key.name)
          << "code " << int{given} << ": " << known->second << " and " << key.name;
    }
  }
}

// The codes run in the keyboard's order: F1 to F10 from 59 alone, 84 with
// Shift, 94 with Ctrl and 104 with Alt; F11 and F12 in pairs from 133;
// Alt with the letter rows Q..P, A..L and Z..M from 16, 30 and 44; Alt with
// the digit row 1 .. = from 120.
TEST(PcKeysTest, CodesFollowTheKeyboardsOrder) {
  const std::pair<Held, int> f1_to_f10[] = {
      {Held::kNone, 59}, {Held::kShift, 84}, {Held::kCtrl, 94}, {Held::kAlt, 104}};
  for (auto [held, first] : f1_to_f10) {
    for (int number = 1; number <= 10; ++number) {
      SCOPED_TRACE(testing::Message() << "F" << number << " held " << static_cast<int>(held));
      ASSERT_NE(function_key(number), nullptr);
      EXPECT_EQ(code(*function_key(number), held), first + number - 1);
    }
  }
  const std::pair<Held, int> f11_f12[] = {
      {Held::kNone, 133}, {Held::kShift, 135}, {Held::kCtrl, 137}, {Held::kAlt, 139}};
  for (auto [held, first] : f11_f12) {
    EXPECT_EQ(code(*function_key(11), held), first);
    EXPECT_EQ(code(*function_key(12), held), first + 1);
  }
  const std::pair<std::string_view, int> alt_rows[] = {
      {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}, {"1234567890-=", 120}};
  for (auto [row, first] : alt_rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      SCOPED_TRACE(row[i]);
      ASSERT_NE(key_typing(row[i]), nullptr);
      EXPECT_EQ(code(*key_typing(row[i]), Held::kAlt), first + static_cast<int>(i));
    }
  }
  EXPECT_EQ(function_key(0), nullptr);
  EXPECT_EQ(function_key(13), nullptr);
}

std::string two(std::uint8_t code) { return std::string{'\0', static_cast<char>(code)}; }

// The scan codes of keys without a character that the key read turns into
// 0 and the code, as ranges: Ctrl+2, Shift+Tab and Alt with Q..P, A..L and
// Z..M, F1..F10, Home, Up, PgUp, Left, Right, and End up to Alt+F12.
const std::vector<std::pair<int, int>> kValuedRanges = {
    {3, 3}, {15, 25}, {30, 38}, {44, 50}, {59, 68}, {71, 73}, {75, 75}, {77, 77}, {79, 140},
};

bool in_valued_ranges(int code) {
  for (auto [low, high] : kValuedRanges) {
    if (code >= low && code <= high) return true;
  }
  return false;
}

TEST(KeyValueTest, EveryScanCodeOfAKeyWithoutACharacter) {
  for (int code = 1; code <= 255; ++code) {
    SCOPED_TRACE(code);
    auto scan = static_cast<std::uint8_t>(code);
    std::optional<std::string> value = key_value(KeyEntry{0, scan}, /*enhanced=*/false);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, in_valued_ranges(code) ? two(scan) : std::string());
  }
}

TEST(KeyValueTest, EntriesWithACharacterAndTheOddOnes) {
  struct Case {
    const char* what;
    KeyEntry entry;
    bool enhanced;
    std::optional<std::string> value;  // nothing: the entry is skipped
  };
  const Case cases[] = {
      {"x", {'x', 45}, false, "x"},
      {"capital X", {'X', 45}, false, "X"},
      {"Ctrl+C is the byte 3", {3, 46}, false, "\x03"},
      {"Enter", {13, 28}, false, "\r"},
      {"code 1", {1, 0}, false, "\x01"},
      {"code 252", {252, 0}, false, "\xfc"},
      {"code 253 gives nothing", {253, 0}, false, ""},
      {"code 254", {254, 0}, false, "\xfe"},
      {"code 255", {255, 0}, false, "\xff"},
      {"224 is a character without a 101-key keyboard", {224, 72}, false, "\xe0"},
      {"224 of a grey key of a 101-key keyboard", {224, 72}, true, two(72)},
      {"240 of a 101-key keyboard", {240, 45}, true, two(45)},
      {"224 with a code the key read does not know", {224, 141}, true, ""},
      {"224 with code 0 is not what Ctrl+Break leaves", {224, 0}, true, ""},
      {"the entry Ctrl+Break leaves", {0, 0}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(key_value(c.entry, c.enhanced), c.value);
  }
}

}  // namespace
}  // namespace korvidal::host::pc_keys
