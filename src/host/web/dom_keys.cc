/*
 * Turns a browser key event into the fields of a Windows console key record. The physical key's
 * name is looked up in a constant table, which gives the make code, the grey mark and, for keys
 * that no layout moves, the virtual-key code; the event's keyCode fills in the rest. The character
 * is worked out separately, from the text the key typed and the modifiers held, so an event with
 * an unknown physical key still delivers its character. Nothing is kept between events: the result
 * depends on the one event alone.
 */
#include "host/web/dom_keys.h"

#include <array>
#include <optional>

#include "host/web/code_page_437.h"

namespace korvidal::host::web {
namespace {

namespace vk = keys::virtual_key;

// A physical key: its make code, whether it is one of the grey keys of a
// 101-key keyboard, and its virtual-key code where that does not depend on
// the layout (0: the event's keyCode tells it).
struct PhysicalKey {
  std::string_view code;
  // Not unique by itself: Numpad7 and Home both have 71, and the grey mark tells them apart.
  std::uint8_t make;
  bool grey;
  std::uint16_t virtual_key;
};

// Letters, digits and punctuation hold 0 because a national layout moves them. The number pad's
// digits and decimal point hold 0 too, since Num Lock decides whether they are digits or cursor
// keys. NumLock and Pause agree in both make code and grey mark, so their virtual-key codes must
// be given here to keep them distinct.
constexpr std::array kPhysicalKeys{
    PhysicalKey{"Escape", 1, false, 0x1B},
    PhysicalKey{"Digit1", 2, false, 0},
    PhysicalKey{"Digit2", 3, false, 0},
    PhysicalKey{"Digit3", 4, false, 0},
    PhysicalKey{"Digit4", 5, false, 0},
    PhysicalKey{"Digit5", 6, false, 0},
    PhysicalKey{"Digit6", 7, false, 0},
    PhysicalKey{"Digit7", 8, false, 0},
    PhysicalKey{"Digit8", 9, false, 0},
    PhysicalKey{"Digit9", 10, false, 0},
    PhysicalKey{"Digit0", 11, false, 0},
    PhysicalKey{"Minus", 12, false, 0},
    PhysicalKey{"Equal", 13, false, 0},
    PhysicalKey{"Backspace", 14, false, 0x08},
    PhysicalKey{"Tab", 15, false, vk::kTab},
    PhysicalKey{"KeyQ", 16, false, 0},
    PhysicalKey{"KeyW", 17, false, 0},
    PhysicalKey{"KeyE", 18, false, 0},
    PhysicalKey{"KeyR", 19, false, 0},
    PhysicalKey{"KeyT", 20, false, 0},
    PhysicalKey{"KeyY", 21, false, 0},
    PhysicalKey{"KeyU", 22, false, 0},
    PhysicalKey{"KeyI", 23, false, 0},
    PhysicalKey{"KeyO", 24, false, 0},
    PhysicalKey{"KeyP", 25, false, 0},
    PhysicalKey{"BracketLeft", 26, false, 0},
    PhysicalKey{"BracketRight", 27, false, 0},
    PhysicalKey{"Enter", 28, false, 0x0D},
    PhysicalKey{"ControlLeft", 29, false, vk::kControl},
    PhysicalKey{"KeyA", 30, false, 0},
    PhysicalKey{"KeyS", 31, false, 0},
    PhysicalKey{"KeyD", 32, false, 0},
    PhysicalKey{"KeyF", 33, false, 0},
    PhysicalKey{"KeyG", 34, false, 0},
    PhysicalKey{"KeyH", 35, false, 0},
    PhysicalKey{"KeyJ", 36, false, 0},
    PhysicalKey{"KeyK", 37, false, 0},
    PhysicalKey{"KeyL", 38, false, 0},
    PhysicalKey{"Semicolon", 39, false, 0},
    PhysicalKey{"Quote", 40, false, 0},
    PhysicalKey{"Backquote", 41, false, 0},
    PhysicalKey{"ShiftLeft", 42, false, vk::kShift},
    PhysicalKey{"Backslash", 43, false, 0},
    PhysicalKey{"KeyZ", 44, false, 0},
    PhysicalKey{"KeyX", 45, false, 0},
    PhysicalKey{"KeyC", 46, false, 0},
    PhysicalKey{"KeyV", 47, false, 0},
    PhysicalKey{"KeyB", 48, false, 0},
    PhysicalKey{"KeyN", 49, false, 0},
    PhysicalKey{"KeyM", 50, false, 0},
    PhysicalKey{"Comma", 51, false, 0},
    PhysicalKey{"Period", 52, false, 0},
    PhysicalKey{"Slash", 53, false, 0},
    PhysicalKey{"ShiftRight", 54, false, vk::kShift},
    PhysicalKey{"NumpadMultiply", 55, false, 0x6A},
    PhysicalKey{"AltLeft", 56, false, vk::kAlt},
    PhysicalKey{"Space", 57, false, 0x20},
    PhysicalKey{"CapsLock", 58, false, vk::kCapsLock},
    PhysicalKey{"F1", 59, false, 0x70},
    PhysicalKey{"F2", 60, false, 0x71},
    PhysicalKey{"F3", 61, false, 0x72},
    PhysicalKey{"F4", 62, false, 0x73},
    PhysicalKey{"F5", 63, false, 0x74},
    PhysicalKey{"F6", 64, false, 0x75},
    PhysicalKey{"F7", 65, false, 0x76},
    PhysicalKey{"F8", 66, false, 0x77},
    PhysicalKey{"F9", 67, false, 0x78},
    PhysicalKey{"F10", 68, false, 0x79},
    PhysicalKey{"NumLock", 69, false, vk::kNumLock},
    PhysicalKey{"ScrollLock", 70, false, vk::kScrollLock},
    PhysicalKey{"Numpad7", 71, false, 0},
    PhysicalKey{"Numpad8", 72, false, 0},
    PhysicalKey{"Numpad9", 73, false, 0},
    PhysicalKey{"NumpadSubtract", 74, false, 0x6D},
    PhysicalKey{"Numpad4", 75, false, 0},
    PhysicalKey{"Numpad5", 76, false, 0},
    PhysicalKey{"Numpad6", 77, false, 0},
    PhysicalKey{"NumpadAdd", 78, false, 0x6B},
    PhysicalKey{"Numpad1", 79, false, 0},
    PhysicalKey{"Numpad2", 80, false, 0},
    PhysicalKey{"Numpad3", 81, false, 0},
    PhysicalKey{"Numpad0", 82, false, 0},
    PhysicalKey{"NumpadDecimal", 83, false, 0},
    PhysicalKey{"IntlBackslash", 86, false, 0},
    PhysicalKey{"F11", 87, false, 0x7A},
    PhysicalKey{"F12", 88, false, 0x7B},
    // The grey keys.
    PhysicalKey{"NumpadEnter", 28, true, 0x0D},
    PhysicalKey{"ControlRight", 29, true, vk::kControl},
    PhysicalKey{"NumpadDivide", 53, true, 0x6F},
    PhysicalKey{"PrintScreen", 55, true, vk::kPrintScreen},
    PhysicalKey{"AltRight", 56, true, vk::kAlt},
    PhysicalKey{"Pause", 69, false, vk::kPause},
    PhysicalKey{"Home", 71, true, 0x24},
    PhysicalKey{"ArrowUp", 72, true, 0x26},
    PhysicalKey{"PageUp", 73, true, 0x21},
    PhysicalKey{"ArrowLeft", 75, true, 0x25},
    PhysicalKey{"ArrowRight", 77, true, 0x27},
    PhysicalKey{"End", 79, true, 0x23},
    PhysicalKey{"ArrowDown", 80, true, 0x28},
    PhysicalKey{"PageDown", 81, true, 0x22},
    PhysicalKey{"Insert", 82, true, 0x2D},
    PhysicalKey{"Delete", 83, true, 0x2E},
    PhysicalKey{"MetaLeft", 91, true, vk::kLeftWindows},
    PhysicalKey{"MetaRight", 92, true, vk::kRightWindows},
    PhysicalKey{"ContextMenu", 93, true, vk::kApplications},
};

// The match is exact, letter case included. The pointer leads into the constant table and stays
// valid for the whole run; an empty or unlisted name gives null, which the caller has to check.
const PhysicalKey* physical_key(std::string_view code) {
  for (const PhysicalKey& key : kPhysicalKeys) {
    if (key.code == code) return &key;
  }
  return nullptr;
}

// The one character `key` holds, or nothing when it holds a key's name or
// is not whole UTF-8.
std::optional<char32_t> single_character(std::string_view key) {
  if (key.empty()) return std::nullopt;
  // Unsigned, because a plain char may be negative from 0x80 up and would then pass the ASCII test
  // below.
  auto lead = static_cast<std::uint8_t>(key[0]);
  // The top bits of the first byte tell how many bytes the character takes: 0xC3 >> 5 is 6, so
  // two. A continuation byte (0x80 to 0xBF) cannot begin a character and gives 0.
  std::size_t length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
  // This is what separates names from characters: "Enter" begins with an ASCII byte, so length is
  // 1, but it has five bytes.
  if (length == 0 || key.size() != length) return std::nullopt;
  // The mask drops the length bits of the first byte, leaving 0x1F, 0x0F or 0x07 for two, three or
  // four bytes. For é, C3 A9: 0xC3 gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
  char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<std::uint8_t>(key[i]);
    if ((next >> 6) != 0x2) return std::nullopt;
    c = (c << 6) | (next & 0x3Fu);
  }
  return c;
}

// The character a key types with Ctrl held (Alt not), as a US layout gives
// it: the control codes of the letters and of [ \ ] 6 -, none for the rest.
std::uint8_t with_ctrl(char32_t c) {
  // Both cases give the same code, as the low five bits agree: 'c' (0x63) and 'C' (0x43) both
  // become 3.
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return static_cast<std::uint8_t>(c & 0x1F);
  switch (c) {
    case '[': return 27;
    case '\\': return 28;
    case ']': return 29;
    // The same key without and with Shift on a US layout; both spellings are listed because the
    // event carries the character after Shift is applied.
    case '6':
    case '^': return 30;
    case '-':
    case '_': return 31;
    default: return 0;
  }
}

// The character of a key that names itself instead of typing one.
std::uint8_t named_key_character(std::string_view key, bool ctrl) {
  if (key == "Enter") return ctrl ? '\n' : '\r';
  if (key == "Backspace") return ctrl ? 0x7F : '\b';
  if (key == "Tab") return '\t';
  if (key == "Escape") return 0x1B;
  // Other names, such as "Shift" or "F1", type nothing; 0 marks a key without a character.
  return 0;
}

std::uint8_t character_of(const DomKeyEvent& event) {
  bool ctrl = (event.modifiers & modifier::kCtrl) != 0;
  bool alt = (event.modifiers & modifier::kAlt) != 0;
  bool alt_graph = (event.modifiers & modifier::kAltGraph) != 0;
  std::optional<char32_t> typed = single_character(event.key);
  if (!typed) return named_key_character(event.key, ctrl && !alt);
  // With Alt or AltGr held as well, the typed character is kept: some layouts need AltGr for
  // characters such as @, and a browser may report Ctrl along with it. Without the AltGr test that
  // @ would become 0.
  if (ctrl && !alt && !alt_graph) return with_ctrl(*typed);
  // A character the code page lacks comes as a question mark, as a console
  // gives it in its input code page.
  return code_page_437::byte_of(*typed).value_or('?');
}

// The modifier bits do not say which side is held, so Ctrl and Alt are reported as the left ones
// even when the right key is down.
std::uint32_t control_state(const DomKeyEvent& event, bool grey) {
  std::uint32_t state = 0;
  if ((event.modifiers & modifier::kShift) != 0) state |= keys::control_key::kShift;
  if ((event.modifiers & modifier::kCtrl) != 0) state |= keys::control_key::kLeftCtrl;
  if ((event.modifiers & modifier::kAlt) != 0) state |= keys::control_key::kLeftAlt;
  // AltGr is, to a console, the right Alt with the left Ctrl.
  if ((event.modifiers & modifier::kAltGraph) != 0)
    state |= keys::control_key::kRightAlt | keys::control_key::kLeftCtrl;
  if (grey) state |= keys::control_key::kEnhanced;
  return state;
}

}  // namespace

keys::KeyRecordFields record_fields(const DomKeyEvent& event) {
  const PhysicalKey* physical = physical_key(event.code);
  keys::KeyRecordFields fields;
  fields.key_down = event.down;
  // A held key sends a new keydown for every repeat, so one record stands for one press.
  fields.repeat_count = 1;
  fields.scan_code = physical != nullptr ? physical->make : 0;
  // The table wins over the browser's keyCode; an unlisted key, or one whose entry is 0, takes the
  // keyCode as it comes.
  fields.virtual_key = physical != nullptr && physical->virtual_key != 0 ? physical->virtual_key : event.key_code;
  // AltGr alone is a modifier, whatever code the browser gives it.
  if (event.key == "AltGraph") fields.virtual_key = vk::kAlt;
  // Ctrl+Break: the Pause key with Ctrl held.
  bool ctrl = (event.modifiers & modifier::kCtrl) != 0;
  // Must follow the assignments above, since it tests the virtual-key code they chose. The scan
  // code stays that of the physical key.
  if (event.key == "Cancel" || (ctrl && fields.virtual_key == vk::kPause)) fields.virtual_key = vk::kCancel;
  fields.character = character_of(event);
  fields.control_state = control_state(event, physical != nullptr && physical->grey);
  return fields;
}

}  // namespace korvidal::host::web
