#include "host/windows/console_writes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

namespace korvidal::host::windows {
namespace {

// A pipe whose buffer is far smaller than what is written: the bytes go out
// in many pieces, read by the other end as they come, and arrive whole and in
// order.
TEST(ConsoleWritesTest, EveryByteGoesOutThroughASmallPipe) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 512));
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  std::string received;
  std::thread reader([&] {
    char piece[97];
    DWORD count = 0;
    while (ReadFile(read_end, piece, sizeof piece, &count, nullptr) && count > 0) received.append(piece, count);
  });
  EXPECT_EQ(write_all(write_end, bytes), bytes.size());
  CloseHandle(write_end);
  reader.join();
  CloseHandle(read_end);
  EXPECT_EQ(received, bytes);
}

TEST(ConsoleWritesTest, AHandleThatRefusesTellsHowLittleWentOut) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 512));
  CloseHandle(read_end);  // nobody reads: the pipe is broken
  EXPECT_EQ(write_all(write_end, "lost"), 0u);
  CloseHandle(write_end);
}

}  // namespace
}  // namespace korvidal::host::windows
