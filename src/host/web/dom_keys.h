// A key event of the page (a keydown or keyup of the browser) as the record
// a Windows console would have made for the same key on a PC keyboard, so
// that the console's key rules decide what it means: the make code from the
// physical key, the virtual-key code, the character on the PC's code page,
// the Shift, Ctrl and Alt state and the grey-key mark.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/keys/key_record_decoder.h"

namespace korvidal::host::web {

// The bits of the modifiers a key event reports as held.
namespace modifier {
inline constexpr std::uint32_t kShift = 1;
inline constexpr std::uint32_t kCtrl = 2;
inline constexpr std::uint32_t kAlt = 4;
inline constexpr std::uint32_t kAltGraph = 8;  // the right Alt of a national layout
}  // namespace modifier

struct DomKeyEvent {
  bool down = false;            // keydown, also each automatic repeat; false for keyup
  std::uint16_t key_code = 0;   // the event's keyCode: the virtual-key code where the browser tells one
  std::uint32_t modifiers = 0;  // modifier::k... bits
  std::string_view code;        // the physical key: "KeyX", "ShiftLeft", "ArrowUp" ...
  std::string_view key;         // what it types, in UTF-8 ("x", "X", "@"), or its name ("Enter", "Shift")
};

keys::KeyRecordFields record_fields(const DomKeyEvent& event);

}  // namespace korvidal::host::web
