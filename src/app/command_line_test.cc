/*
 * Checks the reading of arguments, the run mode that follows from it, and the wording and layout
 * of the help for both hosts. The argument tests walk tables of cases through read(), which builds
 * a vector like the one main receives. The help tests search the finished text for phrases, so
 * rewording or rewrapping the help can fail them without any change in logic.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvidal::app {
namespace {

// Puts a program name in front and a null pointer behind, as in a real argument vector. The null
// isn't counted in `argc`, hence the size less one: for {"--help"} the vector has three entries
// and `argc` is 2.
CommandLineRequest read(const std::vector<const char*>& arguments) {
  std::vector<const char*> argv{"korvidal"};
  for (const char* argument : arguments) argv.push_back(argument);
  argv.push_back(nullptr);
  return read_command_line(static_cast<int>(argv.size() - 1), argv.data());
}

TEST(CommandLineTest, OnlyTheExactOnlyArgumentIsAnswered) {
  struct Case {
    std::vector<const char*> arguments;
    CommandLineRequest request;
  };
  // Most rows are near misses, such as other letter case, a trailing "=" or space, or a second
  // argument. They would show a comparison that had turned into a prefix match or begun to ignore
  // case.
  const std::vector<Case> cases = {
      {{}, CommandLineRequest::run},
      {{"--version"}, CommandLineRequest::show_version},
      {{"--help"}, CommandLineRequest::show_help},
      {{"--VERSION"}, CommandLineRequest::run},
      {{"--Help"}, CommandLineRequest::run},
      {{"-h"}, CommandLineRequest::run},
      {{"-v"}, CommandLineRequest::run},
      {{"/?"}, CommandLineRequest::run},
      {{"--version="}, CommandLineRequest::run},
      {{"--help "}, CommandLineRequest::run},
      {{"--version", "--help"}, CommandLineRequest::run},
      {{"--help", "x"}, CommandLineRequest::run},
      {{"x", "--version"}, CommandLineRequest::run},
      {{""}, CommandLineRequest::run},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The brackets make blanks visible in a failure message: "--help " shows as [--help ] and an
    // empty argument as [].
    for (const char* argument : c.arguments) shown += std::string("[") + argument + "]";
    SCOPED_TRACE(shown);
    EXPECT_EQ(read(c.arguments), c.request);
  }
}

TEST(CommandLineTest, BatchAndCheckCountAnywhereAndCheckWins) {
  struct Case {
    std::vector<const char*> arguments;
    CommandLineRequest request;
    RunMode mode;
  };
  // Both orders of --batch and --check are listed, so a reader that simply let the last argument
  // win would fail one of them.
  const std::vector<Case> cases = {
      {{"--batch"}, CommandLineRequest::run_batch, RunMode::kBatch},
      {{"--check"}, CommandLineRequest::run_check, RunMode::kCheck},
      {{"--batch", "--check"}, CommandLineRequest::run_check, RunMode::kCheck},
      {{"--check", "--batch"}, CommandLineRequest::run_check, RunMode::kCheck},
      {{"--batch", "--batch"}, CommandLineRequest::run_batch, RunMode::kBatch},
      {{"x", "--batch", "y"}, CommandLineRequest::run_batch, RunMode::kBatch},
      // Beside another argument --version and --help are ignored.
      {{"--batch", "--help"}, CommandLineRequest::run_batch, RunMode::kBatch},
      {{"--version", "--check"}, CommandLineRequest::run_check, RunMode::kCheck},
      {{"--BATCH"}, CommandLineRequest::run, RunMode::kKeyPrompt},
      {{"-b"}, CommandLineRequest::run, RunMode::kKeyPrompt},
      {{"--batch="}, CommandLineRequest::run, RunMode::kKeyPrompt},
      {{"--check "}, CommandLineRequest::run, RunMode::kKeyPrompt},
      {{}, CommandLineRequest::run, RunMode::kKeyPrompt},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string("[") + argument + "]";
    SCOPED_TRACE(shown);
    CommandLineRequest request = read(c.arguments);
    EXPECT_EQ(request, c.request);
    EXPECT_FALSE(answered_without_running(request));
    EXPECT_EQ(run_mode(request), c.mode);
  }
  // The loop above proves only the false side of answered_without_running(); these two lines prove
  // the true side.
  EXPECT_TRUE(answered_without_running(CommandLineRequest::show_version));
  EXPECT_TRUE(answered_without_running(CommandLineRequest::show_help));
}

TEST(CommandLineTest, NoArgumentsAtAll) {
  // A program started with an empty argument vector.
  const char* none[] = {nullptr};
  // With `argc` 0 the answer must come before argv[1] is looked at, since this array has a single
  // element.
  EXPECT_EQ(read_command_line(0, none), CommandLineRequest::run);
}

TEST(CommandLineTest, HelpTellsEachHostsKeys) {
  std::string posix = command_line_answer(CommandLineRequest::show_help, HelpHost::posix, "\n");
  std::string windows = command_line_answer(CommandLineRequest::show_help, HelpHost::windows, "\r\n");
  // A search backwards from position 0 can match only at the start, so this tests how the text
  // begins, not merely that it holds the line.
  EXPECT_EQ(posix.rfind("Usage: korvidal [--batch | --check | --version | --help]\n", 0), 0u);
  for (const std::string& text : {posix, windows}) {
    EXPECT_NE(text.find("--batch  converts at once"), std::string::npos);
    EXPECT_NE(text.find("--check  only compares NAMES.H"), std::string::npos);
    EXPECT_NE(text.find("1 when it differs or is missing"), std::string::npos);
  }
  EXPECT_NE(posix.find("x or X quits"), std::string::npos);
  EXPECT_NE(posix.find("man korvidal"), std::string::npos);
  EXPECT_NE(windows.find("X typed with Shift\r\nconverts"), std::string::npos);
  EXPECT_NE(windows.find("README.txt and docs\\windows.md in the zip"), std::string::npos);
  // An empty line end leaves just the name and the version, and what follows the first space is
  // the version. The zip name built from it must appear in the help, which ties the two texts to
  // the same version.
  std::string version_line = command_line_answer(CommandLineRequest::show_version, HelpHost::windows, "");
  std::string zip = "korvidal-" + version_line.substr(version_line.find(' ') + 1) + "-win64.zip";
  EXPECT_NE(windows.find(zip), std::string::npos) << zip;
  EXPECT_NE(windows.find("after a conversion it waits\r\nfor one more key"), std::string::npos);
  EXPECT_EQ(windows.find("man korvidal"), std::string::npos);
  // A Windows user has a console, and the documents need not be beside the
  // program.
  EXPECT_EQ(windows.find("terminal"), std::string::npos);
  EXPECT_EQ(windows.find("beside"), std::string::npos);
}

TEST(CommandLineTest, HelpLinesEndAsAskedAndFitEightyColumns) {
  for (HelpHost host : {HelpHost::posix, HelpHost::windows}) {
    std::string text = command_line_answer(CommandLineRequest::show_help, host, "\r\n");
    // Must stop the test here on failure: for a shorter text, size() - 2 would wrap round and
    // substr() would throw.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      // Also has to be an ASSERT: if the loop went on with npos, end + 2 would wrap to 1 and the
      // scan would start over without end.
      ASSERT_NE(end, std::string::npos);
      std::string line = text.substr(start, end - start);
      // The search above finds only the pair, so this catches a lone carriage return or line feed
      // left inside a line.
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
      EXPECT_LT(line.size(), 80u) << line;
      // Bytes from 0x80 up fail whether char is signed or not: they are either negative and under
      // 0x20, or above 0x7e.
      for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << line;
      // Steps over the two bytes of the ending. For "ab\r\ncd\r\n" `start` goes 0, 4, 8, and 8 is
      // the size, so the loop ends.
      start = end + 2;
    }
  }
}

}  // namespace
}  // namespace korvidal::app
