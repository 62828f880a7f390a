/*
 * Checks which entries read_key() takes from a console keyboard and which it leaves pending, using
 * in-memory host services.
 */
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

TEST(ConsoleTest, ReadKeySkipsTheCtrlBreakEntryAndTakesOneKey) {
  struct Case {
    const char* what;
    std::vector<host::KeyEntry> pending;
    std::string value;
    std::size_t left;  // entries still pending afterwards
  };
  // In the third case both {0, 0} entries are skipped, 'b' is returned and 'c' stays, so one is
  // left. In the last, {0, 141} gives an empty value that still ends the read, so 'x' stays.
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
    // Set before start(), which fixes the input mark; with redirected input read_key() would not
    // touch the pending keys.
    standard.input_console = true;
    host::memory::MemoryTerminal terminal(log);
    host::memory::MemorySystemServices system(log);
    terminal.pending_keys.assign(c.pending.begin(), c.pending.end());
    Console console(standard, terminal, terminal, terminal, system);
    console.start();
    // An ended input would fail here even where "" is expected, since an empty optional never
    // equals a string.
    EXPECT_EQ(console.read_key(), c.value);
    EXPECT_EQ(terminal.pending_keys.size(), c.left);
  }
}

}  // namespace
}  // namespace korvidal::console
