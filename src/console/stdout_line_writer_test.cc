/*
 * Runs the writer against in-memory standard handles that record each write, to pin down where one
 * write becomes two.
 */
#include "console/stdout_line_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/memory/memory_standard_handles.h"

namespace korvidal::console {
namespace {

TEST(StdoutLineWriterTest, LineAndItsLineEndGoOutInOneWriteWhateverTheBytes) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  // 254 bytes is the longest text that still shares the buffer with its CR LF. NUL, CR and LF
  // inside the text must pass unchanged.
  const std::vector<std::string> texts = {"", "Converting...", std::string(254, 'w'), every_byte.substr(0, 254)};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    host::memory::MemoryStandardHandles standard;
    StdoutLineWriter(standard).show_line(text);
    EXPECT_EQ(standard.output_writes, std::vector<std::string>{text + "\r\n"});
  }
}

TEST(StdoutLineWriterTest, LongerLineGoesOutWholeInTwoWrites) {
  host::memory::MemoryStandardHandles standard;
  StdoutLineWriter writer(standard);
  const std::string text(300, 'L');
  writer.show_line(text);
  writer.show_line("after");
  // The short line takes one write again, so a long line leaves nothing behind.
  EXPECT_EQ(standard.output_writes, (std::vector<std::string>{text, "\r\n", "after\r\n"}));
  EXPECT_EQ(standard.output, text + "\r\nafter\r\n");
}

}  // namespace
}  // namespace korvidal::console
