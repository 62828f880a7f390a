#include "host/keys/pc_keys.h"

#include <gtest/gtest.h>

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
  const std::pair<Held, std::uint8_t> forms[] = {
      {Held::kNone, valued::kPlain}, {Held::kShift, valued::kShift},
      {Held::kCtrl, valued::kCtrl}, {Held::kAlt, valued::kAlt}};
  for (const Key& key : keys()) {
    for (auto [held, bit] : forms) {
      if ((key.valued_forms & bit) == 0) continue;
      SCOPED_TRACE(key.name);
      EXPECT_NE(code(key, held), kNoCode);
      EXPECT_TRUE(gives_key_value(code(key, held)));
    }
  }
}

// A few codes as the PC reference lists them.
TEST(PcKeysTest, CodesOfNamedKeys) {
  struct Case {
    const Key* key;
    Held held;
    std::uint8_t code;
  };
  const Case cases[] = {
      {function_key(1), Held::kNone, 59},      {function_key(1), Held::kShift, 84},
      {function_key(1), Held::kCtrl, 94},      {function_key(1), Held::kAlt, 104},
      {function_key(10), Held::kAlt, 113},     {function_key(11), Held::kNone, 133},
      {function_key(12), Held::kAlt, 140},     {key_with_make_code(kUpMake), Held::kCtrl, 141},
      {key_with_make_code(kLeftMake), Held::kCtrl, 115}, {key_with_make_code(kPageUpMake), Held::kCtrl, 132},
      {key_typing('x'), Held::kAlt, 45},       {key_typing('1'), Held::kAlt, 120},
      {key_typing('='), Held::kAlt, 131},      {key_typing('2'), Held::kCtrl, 3},
      {key_typing('\r'), Held::kAlt, 28},      {key_with_make_code(kTabMake), Held::kShift, 15},
      {key_with_make_code(kPrintScreenMake), Held::kCtrl, 114},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.key, nullptr);
    SCOPED_TRACE(c.key->name);
    EXPECT_EQ(code(*c.key, c.held), c.code);
  }
  EXPECT_EQ(function_key(0), nullptr);
  EXPECT_EQ(function_key(13), nullptr);
}

}  // namespace
}  // namespace korvidal::host::pc_keys
