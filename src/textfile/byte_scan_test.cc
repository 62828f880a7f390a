#include "textfile/byte_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>

namespace korvidal::textfile {
namespace {

// A run of `x` with `byte` at `at`, the NUL that stops every scan at
// kNulAt, and the bytes a scan may overrun.
constexpr std::size_t kNulAt = 40;
std::array<std::uint8_t, kNulAt + 1 + kScanOverrun> run_with(std::uint8_t byte, std::size_t at) {
  std::array<std::uint8_t, kNulAt + 1 + kScanOverrun> bytes{};
  bytes.fill('x');
  bytes[at] = byte;
  bytes[kNulAt] = 0;
  return bytes;
}

template <RunKind kind>
std::set<int> bytes_that_stop_a_run() {
  std::set<int> stops;
  for (int byte = 0; byte < 256; ++byte) {
    auto bytes = run_with(static_cast<std::uint8_t>(byte), 3);
    if (run_length<kind>(bytes.data()) == 3) stops.insert(byte);
  }
  return stops;
}

TEST(ByteScanTest, PlainRunStopsAtNulLineFeedCarriageReturnCtrlZAndComma) {
  EXPECT_EQ(bytes_that_stop_a_run<RunKind::kPlain>(), (std::set<int>{0x00, 0x0A, 0x0D, 0x1A, 0x2C}));
}

TEST(ByteScanTest, QuotedRunStopsAtNulLineFeedCtrlZAndDoubleQuote) {
  EXPECT_EQ(bytes_that_stop_a_run<RunKind::kQuoted>(), (std::set<int>{0x00, 0x0A, 0x1A, 0x22}));
}

// Every byte at every place in and across the 16-byte steps, from the
// start of a step, one byte in and one before its end: a byte that stops
// the run ends it there, any other lets it run to the NUL. Both the scan
// the build uses and the byte-at-a-time one are held to the same values.
template <RunKind kind>
void stops_where_the_byte_is(const std::set<int>& stops) {
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t at = 0; at < kNulAt; ++at) {
      auto bytes = run_with(static_cast<std::uint8_t>(byte), at);
      for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{15}}) {
        if (from > at) continue;
        SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << at << " from " << from);
        std::size_t expected = stops.count(byte) != 0 ? at - from : kNulAt - from;
        ASSERT_EQ(run_length<kind>(bytes.data() + from), expected);
        ASSERT_EQ(run_length_bytewise<kind>(bytes.data() + from), expected);
      }
    }
  }
}

TEST(ByteScanTest, EachScanStopsAtTheFirstStoppingByteWhereverItIs) {
  stops_where_the_byte_is<RunKind::kPlain>({0x00, 0x0A, 0x0D, 0x1A, 0x2C});
  stops_where_the_byte_is<RunKind::kQuoted>({0x00, 0x0A, 0x1A, 0x22});
}

TEST(ByteScanTest, ScanWithNothingToStopItEndsAtTheNul) {
  auto bytes = run_with('x', 0);
  EXPECT_EQ(run_length<RunKind::kPlain>(bytes.data()), kNulAt);
  EXPECT_EQ(run_length<RunKind::kQuoted>(bytes.data() + 7), kNulAt - 7);
}

}  // namespace
}  // namespace korvidal::textfile
