// The PC's character set, code page 437: the character each byte shows on
// the text screen, and the byte a typed character is on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvidal::host::web::code_page_437 {

// The Unicode character byte `byte` shows as on the screen: its glyph for
// the control bytes 1 to 31 and 127, a space for 0, itself for the other
// ASCII bytes.
char32_t shown_as(std::uint8_t byte);

// `bytes` as UTF-8, each byte shown as above.
std::string shown_as_utf8(std::string_view bytes);

// The byte that types `character` on a PC: itself below 128, its place in
// the upper half of the code page, nothing for a character the code page
// lacks.
std::optional<std::uint8_t> byte_of(char32_t character);

}  // namespace korvidal::host::web::code_page_437
