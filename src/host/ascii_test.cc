#include "host/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvidal::host::ascii {
namespace {

TEST(AsciiTest, OnlyTheLettersAToZChangeCase) {
  struct Case {
    std::string text;
    std::string upper_cased;
    std::string lower_cased;
  };
  const std::vector<Case> cases = {
      {"", "", ""},
      {"x", "X", "x"},
      {"X", "X", "x"},
      {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
      {"Names.H", "NAMES.H", "names.h"},
      // The neighbours of the letter ranges stay.
      {"@[`{", "@[`{", "@[`{"},
      // Bytes from 128 up, the accented letters of every code page among
      // them, stay; so does NUL inside the text.
      {"\xE4\xF6\xFC\xE0\xFF\x80\xC4", "\xE4\xF6\xFC\xE0\xFF\x80\xC4", "\xE4\xF6\xFC\xE0\xFF\x80\xC4"},
      {std::string("a\0B", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
      {std::string(1, '\0') + "x", std::string(1, '\0') + "X", std::string(1, '\0') + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(upper_case(c.text), c.upper_cased);
    EXPECT_EQ(lower_case(c.text), c.lower_cased);
  }
}

}  // namespace
}  // namespace korvidal::host::ascii
