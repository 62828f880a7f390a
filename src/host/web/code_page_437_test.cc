/*
 * Checks the conversions between code page 437 bytes and Unicode characters in both directions, on
 * picked values and by a round trip over the upper half of the page.
 */
#include "host/web/code_page_437.h"

#include <gtest/gtest.h>

#include <set>

namespace korvidal::host::web::code_page_437 {
namespace {

TEST(CodePage437Test, BytesShowAsThePcShowsThem) {
  EXPECT_EQ(shown_as(0x00), U' ');
  EXPECT_EQ(shown_as(0x01), U'\u263A');
  EXPECT_EQ(shown_as('A'), U'A');
  EXPECT_EQ(shown_as(0x7F), U'\u2302');
  EXPECT_EQ(shown_as(0x80), U'\u00C7');
  EXPECT_EQ(shown_as(0x9B), U'\u00A2');
  EXPECT_EQ(shown_as(0xB0), U'\u2591');
  EXPECT_EQ(shown_as(0xC9), U'\u2554');
  EXPECT_EQ(shown_as(0xE1), U'\u00DF');
  EXPECT_EQ(shown_as(0xFE), U'\u25A0');
  EXPECT_EQ(shown_as(0xFF), U'\u00A0');
}

// The length 4 is the count of bytes before UTF-8; the result takes 1 + 2 + 3 + 3 = 9 bytes.
TEST(CodePage437Test, AsUtf8) { EXPECT_EQ(shown_as_utf8(std::string("A\x80\xB0\x01", 4)), "A\u00C7\u2591\u263A"); }

TEST(CodePage437Test, EveryUpperByteIsADistinctCharacterThatTypesIt) {
  std::set<char32_t> seen;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char32_t shown = shown_as(static_cast<std::uint8_t>(byte));
    EXPECT_GE(shown, 0x80u) << byte;
    // insert() reports false for a character already seen, so two bytes sharing a glyph fail here.
    EXPECT_TRUE(seen.insert(shown).second) << byte;
    EXPECT_EQ(byte_of(shown), byte) << byte;
  }
}

TEST(CodePage437Test, TypedCharacters) {
  EXPECT_EQ(byte_of(U'x'), 'x');
  EXPECT_EQ(byte_of(U'\u00E9'), 0x82);          // é
  EXPECT_EQ(byte_of(U'\u20AC'), std::nullopt);  // the euro sign came after the PC
}

}  // namespace
}  // namespace korvidal::host::web::code_page_437
