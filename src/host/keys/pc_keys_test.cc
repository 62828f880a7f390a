#include "host/keys/pc_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string_view>
#include <utility>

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

TEST(PcKeysTest, EveryFormTheKeyReadKnowsHasACode) {
  const std::pair<Held, std::uint8_t> forms[] = {{Held::kNone, valued::kPlain},
                                                 {Held::kShift, valued::kShift},
                                                 {Held::kCtrl, valued::kCtrl},
                                                 {Held::kAlt, valued::kAlt}};
  for (const Key& key : keys()) {
    for (auto [held, bit] : forms) {
      if ((key.valued_forms & bit) == 0) continue;
      SCOPED_TRACE(key.name);
      EXPECT_NE(code(key, held), kNoCode);
      EXPECT_TRUE(gives_key_value(code(key, held)));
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

}  // namespace
}  // namespace korvidal::host::pc_keys
