// Upper-casing of ASCII letters, the only case change the program makes:
// the bytes a to z become A to Z, and every other byte, those from 128 up
// included, stays as it is. Used for the key text at the prompt and for
// file names, on every host.
#pragma once

#include <string>
#include <string_view>

namespace korvidal::host::ascii {

constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

// `text` with every letter a to z upper-cased; the length stays.
inline std::string upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

}  // namespace korvidal::host::ascii
