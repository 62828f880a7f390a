/*
 * Drives the file system against a page that logs each request and can refuse chosen writes or the
 * opening for writing. The log shows when waiting bytes are sent and in which order, and the
 * page's `file` shows which bytes arrived. The tests cover the batching of writes, a refused
 * batch, the requests that push waiting bytes out, and the conditions that browser errors become.
 */
#include "host/web/web_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvidal::host::web {
namespace {

// A page that takes every request and keeps what was written to handle 3,
// refusing the write requests listed in `refused` (counted from 0) with the
// error `refusal`.
class RecordingPage final : public PageFiles {
 public:
  FileReply request(FileOp op, std::string_view name, int handle, std::span<std::uint8_t> data,
                    double length) override {
    static_cast<void>(name);
    static_cast<void>(handle);
    static_cast<void>(length);
    // A write is logged with its size, and before it may be refused, so the log shows refused
    // batches too.
    requests.push_back(op == FileOp::kWrite ? "write " + std::to_string(data.size()) : op_name(op));
    if (op == FileOp::kOpenWrite && !open_failure.empty()) return FileReply{0, open_failure};
    if (op == FileOp::kOpenWrite) return FileReply{3, {}};
    // Any other request succeeds with 0, which for a read means the end of the file.
    if (op != FileOp::kWrite) return FileReply{0, {}};
    // Refused writes are counted as well, so {1} refuses just the second write request.
    int number = writes++;
    for (int refuse : refused) {
      if (refuse == number) return FileReply{0, refusal};
    }
    file.append(data.begin(), data.end());
    return FileReply{static_cast<long long>(data.size()), {}};
  }

  static std::string op_name(FileOp op) {
    switch (op) {
      case FileOp::kRead: return "read";
      case FileOp::kCut: return "cut";
      case FileOp::kClose: return "close";
      default: return "other";
    }
  }

  std::vector<std::string> requests;
  std::string file;
  std::vector<int> refused;
  std::string refusal = "QuotaExceededError";
  std::string open_failure;
  int writes = 0;
};

std::vector<std::uint8_t> block(std::size_t size, char fill) {
  return std::vector<std::uint8_t>(size, static_cast<std::uint8_t>(fill));
}

constexpr std::size_t kBlock = 512;
// 1048576 / 512 = 2048 blocks, with no remainder, so a batch of such blocks fills exactly.
constexpr std::size_t kBlocksInBatch = WebFileSystem::kBatchSize / kBlock;

TEST(WebFileSystemTest, WritesReachThePageInBatchesTheFirstAndTheLastShortOneAtOnce) {
  RecordingPage page;
  WebFileSystem files(page);
  FileHandle handle = files.open_for_writing("NAMES.H").handle;
  std::string expected;
  auto write = [&](std::size_t size, char fill) {
    std::vector<std::uint8_t> bytes = block(size, fill);
    EXPECT_EQ(files.write_block(handle, bytes).accepted, size);
    expected.append(bytes.begin(), bytes.end());
  };
  write(kBlock, 'a');
  // The first 2048 of these blocks fill a batch, which is sent; the last 10 stay waiting. The
  // changing fill byte lets the final comparison notice blocks out of order.
  for (std::size_t i = 0; i < kBlocksInBatch + 10; ++i) write(kBlock, static_cast<char>('b' + i % 20));
  // Copied before the short write, to show that the 10 blocks had not been sent by then.
  std::vector<std::string> after_full_blocks = page.requests;
  // Shorter than the 512 before it, so it goes at once with the waiting blocks: 10 * 512 + 100 =
  // 5220 bytes.
  write(100, 'z');
  EXPECT_EQ(files.close(handle), FileCondition::kNone);
  EXPECT_EQ(after_full_blocks, (std::vector<std::string>{"other", "write 512", "write 1048576"}));
  EXPECT_EQ(page.requests,
            (std::vector<std::string>{"other", "write 512", "write 1048576", "write 5220", "close"}));
  EXPECT_EQ(page.file, expected);
}

TEST(WebFileSystemTest, ARefusedBatchFailsTheWriteThatSentItAndNoneOfItIsInTheFile) {
  RecordingPage page;
  // Write 0 is the first block, sent alone; write 1 is the full batch.
  page.refused = {1};
  WebFileSystem files(page);
  FileHandle handle = files.open_for_writing("NAMES.H").handle;
  ASSERT_EQ(files.write_block(handle, block(kBlock, 'a')).accepted, kBlock);
  // Runs 2047 times, one block short of a full batch, so each block is accepted without a request.
  // The next one fills the batch and gets the refusal.
  for (std::size_t i = 0; i + 1 < kBlocksInBatch; ++i)
    ASSERT_EQ(files.write_block(handle, block(kBlock, 'b')).accepted, kBlock);
  BlockWrite refused = files.write_block(handle, block(kBlock, 'c'));
  EXPECT_EQ(refused.accepted, 0u);
  EXPECT_EQ(refused.failure, FileCondition::kNoRoom);
  // Only the block sent alone arrived; the 2047 accepted blocks are lost with the refused one.
  EXPECT_EQ(page.file, std::string(kBlock, 'a'));
}

TEST(WebFileSystemTest, TheWaitingBytesGoBeforeAReadACutOrTheClose) {
  struct Case {
    const char* what;
    std::vector<int> refused;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    FileCondition (*request)(WebFileSystem&, FileHandle);
    std::string last_request;
    FileCondition result;
  };
  auto cut = [](WebFileSystem& files, FileHandle handle) { return files.cut_to_length(handle, 0); };
  auto read = [](WebFileSystem& files, FileHandle handle) {
    std::vector<std::uint8_t> into(16);
    return files.read_block(handle, into).failure;
  };
  auto close = [](WebFileSystem& files, FileHandle handle) { return files.close(handle); };
  // After a refused batch the cut is not requested, so the write stays last in the log; the close
  // is still requested but returns the batch's failure.
  const Case cases[] = {
      {"a cut", {}, cut, "cut", FileCondition::kNone},
      {"a read", {}, read, "read", FileCondition::kNone},
      {"the close", {}, close, "close", FileCondition::kNone},
      {"a cut after a refused batch", {1}, cut, "write 512", FileCondition::kNoRoom},
      {"the close after a refused batch: the file is closed all the same",
       {1},
       close,
       "close",
       FileCondition::kNoRoom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingPage page;
    page.refused = c.refused;
    WebFileSystem files(page);
    FileHandle handle = files.open_for_writing("NAMES.H").handle;
    files.write_block(handle, block(kBlock, 'a'));
    // As long as the first block, so it waits until the request under test sends it.
    files.write_block(handle, block(kBlock, 'b'));
    EXPECT_EQ(c.request(files, handle), c.result);
    ASSERT_GE(page.requests.size(), 3u);
    // Entry 0 is the open and entry 1 the first block, so entry 2 must be the waiting block. The
    // size check above keeps this index in range.
    EXPECT_EQ(page.requests[2], "write 512");
    EXPECT_EQ(page.requests.back(), c.last_request);
  }
}

TEST(WebFileSystemTest, TheBrowsersErrorsAreTheConditionsTheyStandForOnDisk) {
  struct Case {
    const char* error;
    FileCondition condition;
  };
  const Case cases[] = {
      {"NotFoundError", FileCondition::kFileMissing},
      {"NotAllowedError", FileCondition::kAccessRefused},
      {"TypeMismatchError", FileCondition::kAccessRefused},
      {"QuotaExceededError", FileCondition::kNoRoom},
      {"NoModificationAllowedError", FileCondition::kSharingConflict},
      {"NotReadableError", FileCondition::kHardwareFault},
      {"TypeError", FileCondition::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    RecordingPage page;
    // Makes the open itself fail, so each error name passes through the mapping without any write.
    page.open_failure = c.error;
    WebFileSystem files(page);
    FileOpen opened = files.open_for_writing("NAMES.H");
    EXPECT_EQ(opened.failure, c.condition);
    // A failed open must not hand out the 0 that came in the reply's value as a handle.
    EXPECT_EQ(opened.handle, kNoHandle);
  }
}

}  // namespace
}  // namespace korvidal::host::web
