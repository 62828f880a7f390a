#include "errors/message_table.h"

#include <array>
#include <cstdint>

namespace korvidal::errors {
namespace {

struct Message {
  std::uint8_t message_class;
  std::uint8_t number;
  std::string_view text;
};

// The entries this program can show, and the rest of the table the
// program's messages are kept in: the texts of the start-up failures (class
// 0x98) and of the low-level fault (class 0x9A) stay, so that the table is
// whole, although nothing raises them on any host this program runs on: it
// has no system version to refuse, no coprocessor to test and no sound
// queue to take.
constexpr std::array kMessages = {
    Message{0x10, 5, "Illegal function call"},
    Message{0x10, 7, "Out of memory"},
    Message{0x10, 14, "Out of string space"},
    Message{0x10, 24, "Device timeout"},
    Message{0x10, 25, "Device fault"},
    Message{0x10, 27, "Out of paper"},
    Message{0x10, 52, "Bad file name or number"},
    Message{0x10, 53, "File not found"},
    Message{0x10, 54, "Bad file mode"},
    Message{0x10, 55, "File already open"},
    Message{0x10, 57, "Device I/O error"},
    Message{0x10, 61, "Disk full"},
    Message{0x10, 62, "Input past end of file"},
    Message{0x10, 64, "Bad file name"},
    Message{0x10, 67, "Too many files"},
    Message{0x10, 68, "Device unavailable"},
    Message{0x10, 70, "Permission denied"},
    Message{0x10, 71, "Disk not ready"},
    Message{0x10, 72, "Disk-media error"},
    Message{0x10, 75, "Path/File access error"},
    Message{0x10, 76, "Path not found"},
    Message{0x10, 255, "Unprintable error"},
    Message{0x80, 7, "Hit any key to return to system"},
    Message{0x80, 8, " in "},
    Message{0x80, 11, "module "},
    Message{0x80, 12, " at address "},
    Message{0x98, 0, "Requires DOS 2.10 or later"},
    Message{0x98, 3, "DOS memory-arena error"},
    Message{0x98, 4, "Far heap corrupt"},
    Message{0x9A, 2, "R6002\r\n- floating point not loaded\r\n"},
};

std::string_view find(std::uint8_t message_class, std::uint8_t number) {
  for (const Message& m : kMessages) {
    if (m.message_class == message_class && m.number == number) return m.text;
  }
  return {};
}

}  // namespace

std::string_view message_text(ErrorCode code) {
  std::uint8_t cls = message_class(code);
  if (cls == 0) cls = kNumberedErrorClass;
  std::string_view text = find(cls, message_number(code));
  if (text.empty()) text = find(kNumberedErrorClass, 255);
  return text;
}

}  // namespace korvidal::errors
