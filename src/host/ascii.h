// Case changes of ASCII letters, the only ones the program makes: the bytes
// a to z become A to Z (and back), and every other byte, those from 128 up
// included, stays as it is. Upper-casing serves the key text at the prompt
// and the file names; lower-casing the one other spelling of a file name
// tried where the folder cannot be listed.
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

constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// `text` with every letter A to Z lower-cased; the length stays.
inline std::string lower_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

}  // namespace korvidal::host::ascii
