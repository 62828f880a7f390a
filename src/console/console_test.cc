#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/memory/event_log.h"
#include "host/memory/memory_standard_handles.h"
#include "host/memory/memory_system_services.h"
#include "host/memory/memory_terminal.h"

namespace korvidal::console {
namespace {

std::string two(std::uint8_t code) { return std::string{'\0', static_cast<char>(code)}; }

// The scan codes of keys without a character that the key read turns into
// 0 and the code, as ranges: Ctrl+2, Shift+Tab and Alt with Q..P, A..L and
// Z..M, F1..F10, Home, Up, PgUp, Left, Right, and End up to Alt+F12.
const std::vector<std::pair<int, int>> kValuedRanges = {
    {3, 3}, {15, 25}, {30, 38}, {44, 50}, {59, 68}, {71, 73}, {75, 75}, {77, 77}, {79, 140},
};

bool in_valued_ranges(int code) {
  for (auto [low, high] : kValuedRanges) {
    if (code >= low && code <= high) return true;
  }
  return false;
}

TEST(KeyValueTest, EveryScanCodeOfAKeyWithoutACharacter) {
  for (int code = 1; code <= 255; ++code) {
    SCOPED_TRACE(code);
    auto scan = static_cast<std::uint8_t>(code);
    std::optional<std::string> value = key_value(host::KeyEntry{0, scan}, /*enhanced=*/false);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, in_valued_ranges(code) ? two(scan) : std::string());
  }
}

TEST(KeyValueTest, EntriesWithACharacterAndTheOddOnes) {
  struct Case {
    const char* what;
    host::KeyEntry entry;
    bool enhanced;
    std::optional<std::string> value;  // nothing: the entry is skipped
  };
  const Case cases[] = {
      {"x", {'x', 45}, false, "x"},
      {"capital X", {'X', 45}, false, "X"},
      {"Ctrl+C is the byte 3", {3, 46}, false, "\x03"},
      {"Enter", {13, 28}, false, "\r"},
      {"code 1", {1, 0}, false, "\x01"},
      {"code 252", {252, 0}, false, "\xfc"},
      {"code 253 gives nothing", {253, 0}, false, ""},
      {"code 254", {254, 0}, false, "\xfe"},
      {"code 255", {255, 0}, false, "\xff"},
      {"224 is a character without a 101-key keyboard", {224, 72}, false, "\xe0"},
      {"224 of a grey key of a 101-key keyboard", {224, 72}, true, two(72)},
      {"240 of a 101-key keyboard", {240, 45}, true, two(45)},
      {"224 with a code the key read does not know", {224, 141}, true, ""},
      {"224 with code 0 is not what Ctrl+Break leaves", {224, 0}, true, ""},
      {"the entry Ctrl+Break leaves", {0, 0}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(key_value(c.entry, c.enhanced), c.value);
  }
}

TEST(KeyValueTest, ReadKeySkipsTheCtrlBreakEntryAndTakesOneKey) {
  struct Case {
    const char* what;
    std::vector<host::KeyEntry> pending;
    std::string value;
    std::size_t left;  // entries still pending afterwards
  };
  const Case cases[] = {
      {"nothing pending", {}, "", 0},
      {"one key of two pending", {{'a', 30}, {'x', 45}}, "a", 1},
      {"Ctrl+Break entries before a key", {{0, 0}, {0, 0}, {'b', 48}, {'c', 46}}, "b", 1},
      {"only a Ctrl+Break entry", {{0, 0}}, "", 0},
      {"a key without a value is taken too", {{0, 141}, {'x', 45}}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::memory::EventLog log;
    host::memory::MemoryStandardHandles standard(log);
    standard.input_console = true;
    host::memory::MemoryTerminal terminal(log);
    host::memory::MemorySystemServices system(log);
    terminal.pending_keys.assign(c.pending.begin(), c.pending.end());
    Console console(standard, terminal, terminal, terminal, system);
    console.start();
    EXPECT_EQ(console.read_key(), c.value);
    EXPECT_EQ(terminal.pending_keys.size(), c.left);
  }
}

}  // namespace
}  // namespace korvidal::console
