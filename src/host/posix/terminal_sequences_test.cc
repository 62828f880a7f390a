#include "host/posix/terminal_sequences.h"

#include <gtest/gtest.h>

#include <string>

namespace korvidal::host::posix::sequences {
namespace {

TEST(TerminalSequencesTest, BytesOfEachRequest) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"cursor to the top left", cursor_position(1, 1), "\x1b[1;1H"},
      {"cursor to row 24, column 80", cursor_position(24, 80), "\x1b[24;80H"},
      {"scrolling area above the bottom row", scroll_region(1, 24), "\x1b[1;24r"},
      {"console colours", std::string(console_colours()), "\x1b[0;37;40m"},
      {"hidden cursor", std::string(hide_cursor()), "\x1b[?25l"},
      {"index", std::string(index()), "\x1b" "D"},
      {"start-up requests: cursor position, cursor visibility, device attributes",
       std::string(start_up_requests()), "\x1b[6n\x1b[?25$p\x1b[c"},
      {"whole screen, cursor kept", std::string(whole_screen()), "\x1b" "7\x1b[r\x1b" "8\x1b[0m"},
      {"screen put back", screen_put_back(false), "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h"},
      {"screen put back, cursor hidden at start-up", screen_put_back(true),
       "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25l"},
      {"nothing set up yet", screen_set_up({}), ""},
      {"set up as while writing", screen_set_up({1, 24, true, true}), "\x1b[1;24r\x1b[0;37;40m\x1b[?25l"},
      {"set up with the cursor shown", screen_set_up({1, 7, true, false}), "\x1b[1;7r\x1b[0;37;40m"},
      {"only the cursor hidden", screen_set_up({0, 0, false, true}), "\x1b[?25l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.bytes, c.expected);
  }
}

}  // namespace
}  // namespace korvidal::host::posix::sequences
