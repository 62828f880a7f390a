// Every fixed text of the program, written out here by hand byte for byte:
// the message table (the text of every run-time error, the pieces of a
// report, the exit prompt, the start-up failures), the module name, the
// screen lines, the header lines of NAMES.H and the warning about line
// ends with each host's advice. The program must hold exactly these. The end-to-end tests read
// their texts from this file too (tests/e2e/program_texts.py), never from
// the program's own sources, so a misspelt or swapped text fails at both
// levels.
//
// The tables come first in this file, each name declared before it is used.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "app/texts.h"
#include "errors/error_report.h"
#include "errors/message_table.h"
#include "host/line_end_advice.h"

namespace korvidal::app {
namespace {

struct WrittenMessage {
  std::uint8_t message_class;
  std::uint8_t number;
  std::string_view text;
};

// {class, number, text}: class 0x10 holds the numbered run-time errors.
constexpr WrittenMessage kWrittenMessages[] = {
    {0x10, 5, "Illegal function call"},
    {0x10, 7, "Out of memory"},
    {0x10, 14, "Out of string space"},
    {0x10, 24, "Device timeout"},
    {0x10, 25, "Device fault"},
    {0x10, 27, "Out of paper"},
    {0x10, 52, "Bad file name or number"},
    {0x10, 53, "File not found"},
    {0x10, 54, "Bad file mode"},
    {0x10, 55, "File already open"},
    {0x10, 57, "Device I/O error"},
    {0x10, 61, "Disk full"},
    {0x10, 62, "Input past end of file"},
    {0x10, 64, "Bad file name"},
    {0x10, 67, "Too many files"},
    {0x10, 68, "Device unavailable"},
    {0x10, 70, "Permission denied"},
    {0x10, 71, "Disk not ready"},
    {0x10, 72, "Disk-media error"},
    {0x10, 75, "Path/File access error"},
    {0x10, 76, "Path not found"},
    {0x10, 255, "Unprintable error"},
    {0x80, 7, "Hit any key to return to system"},
    {0x80, 8, " in "},
    {0x80, 11, "module "},
    {0x80, 12, " at address "},
    {0x98, 0, "Requires DOS 2.10 or later"},
    {0x98, 3, "DOS memory-arena error"},
    {0x98, 4, "Far heap corrupt"},
    {0x9A, 2, "R6002\r\n- floating point not loaded\r\n"},
};

namespace written {
constexpr std::string_view kModuleName = "KORVIDAL";
constexpr std::string_view kTitle = "KORVIDAL - DEFS.CON to NAMES.H converter";
constexpr std::string_view kPrompt = "Press X to quit, any other key to start conversion.";
constexpr std::string_view kOpeningDefinitions = "Opening DEFS.CON...";
constexpr std::string_view kOpeningNames = "Opening NAMES.H...";
constexpr std::string_view kConverting = "Converting...";
constexpr std::string_view kClosing1 = "Done! I originally wrote this program for making a names.h file";
constexpr std::string_view kClosing2 = "for LameDuke and my Vellumark TC";
constexpr std::string_view kHeader1 = "// This names.h file created using KORVIDAL";
constexpr std::string_view kHeader2 = "// Be careful when changing this file - it is parsed by Editart and Build.";
constexpr std::string_view kQuitKey = "X";
constexpr std::string_view kDefinitionsName = "DEFS.CON";
constexpr std::string_view kNamesName = "NAMES.H";
constexpr std::string_view kPrefix = "#";
constexpr std::string_view kDefineWord = "define";
constexpr std::string_view kStopWord = "// EOF";
constexpr std::string_view kKeyAwaited = "korvidal waits for a key press here; korvidal --batch runs without one.";
constexpr std::string_view kCloseWindow = "Press any key to close this window.";
constexpr std::string_view kNamesUpToDate = "NAMES.H is up to date.";
constexpr std::string_view kNamesMissing = "NAMES.H is missing; korvidal --batch writes it.";
constexpr std::string_view kNamesDiffersFrom = "NAMES.H is out of date from line ";
constexpr std::string_view kNamesDiffersUntil = " on; korvidal --batch writes it anew.";
constexpr std::string_view kBareLineFeedWarning =
    "korvidal: DEFS.CON has LF line ends, not CR LF; use unix2dos (package dos2unix)";
constexpr std::string_view kBareLineFeedWarningWindows =
    "korvidal: DEFS.CON has LF line ends, not CR LF; use powershell -Command \""
    "[IO.File]::WriteAllBytes('DEFS.CON',[Text.Encoding]::GetEncoding(28591).GetBytes(("
    "[Text.Encoding]::GetEncoding(28591).GetString([IO.File]::ReadAllBytes('DEFS.CON')) "
    "-replace '(?<!\\r)(?=\\n)',[char]13)))\"";
constexpr std::string_view kBareLineFeedWarningWeb =
    "korvidal: DEFS.CON has LF line ends, not CR LF; save it with CR LF line ends "
    "(an editor's line-end setting, often named Windows or CRLF)";
}  // namespace written

std::string_view written_text(std::uint8_t message_class, std::uint8_t number) {
  for (const WrittenMessage& m : kWrittenMessages) {
    if (m.message_class == message_class && m.number == number) return m.text;
  }
  return {};
}

constexpr errors::ErrorCode code_of(std::uint8_t message_class, std::uint8_t number) {
  return static_cast<errors::ErrorCode>(message_class << 8 | number);
}

// Each number 1 to 255 shows its own text, or "Unprintable error" when the
// table has none: no text misspelt, none given to another number, none
// missing and none extra.
TEST(ProgramTextsTest, EveryNumberedErrorShowsItsTextOrUnprintable) {
  for (int number = 1; number <= 255; ++number) {
    SCOPED_TRACE(number);
    auto n = static_cast<std::uint8_t>(number);
    std::string_view text = written_text(0x10, n);
    EXPECT_EQ(errors::message_text(n), text.empty() ? "Unprintable error" : text);
  }
}

// The errors the program raises, by the names it raises them by: each has
// its number and, under it, a text of its own.
TEST(ProgramTextsTest, EveryErrorTheProgramRaisesHasItsNumberAndATextOfItsOwn) {
  namespace error = errors::error;
  struct Raised {
    errors::ErrorCode code;
    std::uint8_t number;
  };
  const Raised raised[] = {
      {error::kIllegalFunctionCall, 5},  {error::kOutOfMemory, 7},          {error::kOutOfStringSpace, 14},
      {error::kDeviceTimeout, 24},       {error::kDeviceFault, 25},         {error::kOutOfPaper, 27},
      {error::kBadFileNameOrNumber, 52}, {error::kFileNotFound, 53},        {error::kBadFileMode, 54},
      {error::kFileAlreadyOpen, 55},     {error::kDeviceIoError, 57},       {error::kDiskFull, 61},
      {error::kInputPastEndOfFile, 62},  {error::kBadFileName, 64},         {error::kTooManyFiles, 67},
      {error::kDeviceUnavailable, 68},   {error::kPermissionDenied, 70},    {error::kDiskNotReady, 71},
      {error::kDiskMediaError, 72},      {error::kPathFileAccessError, 75}, {error::kPathNotFound, 76},
  };
  for (const Raised& r : raised) {
    SCOPED_TRACE(static_cast<int>(r.number));
    EXPECT_EQ(r.code, r.number);
    std::string_view text = written_text(0x10, r.number);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, written_text(0x10, 255));
    EXPECT_EQ(errors::message_text(r.code), text);
  }
}

TEST(ProgramTextsTest, EveryEntryBeyondTheNumberedErrorsHasItsText) {
  for (const WrittenMessage& m : kWrittenMessages) {
    SCOPED_TRACE(m.text);
    EXPECT_EQ(errors::message_text(code_of(m.message_class, m.number)), m.text);
  }
}

TEST(ProgramTextsTest, ReportIsMadeOfThePiecesAndTheModuleName) {
  EXPECT_EQ(errors::kModuleName, written::kModuleName);
  std::string expected = "\r\n";
  expected += written_text(0x10, 76);
  expected += written_text(0x80, 8);
  expected += written_text(0x80, 11);
  expected += written::kModuleName;
  expected += written_text(0x80, 12);
  expected += "BEEF:0065\r\n";
  EXPECT_EQ(errors::report_bytes(76, 0xBEEF, 0x0065), expected);
}

TEST(ProgramTextsTest, ScreenLinesHeaderLinesNamesAndWords) {
  EXPECT_EQ(text::kTitle, written::kTitle);
  EXPECT_EQ(text::kPrompt, written::kPrompt);
  EXPECT_EQ(text::kOpeningDefinitions, written::kOpeningDefinitions);
  EXPECT_EQ(text::kOpeningNames, written::kOpeningNames);
  EXPECT_EQ(text::kConverting, written::kConverting);
  EXPECT_EQ(text::kClosing1, written::kClosing1);
  EXPECT_EQ(text::kClosing2, written::kClosing2);
  EXPECT_EQ(text::kHeader1, written::kHeader1);
  EXPECT_EQ(text::kHeader2, written::kHeader2);
  EXPECT_EQ(text::kQuitKey, written::kQuitKey);
  EXPECT_EQ(text::kDefinitionsName, written::kDefinitionsName);
  EXPECT_EQ(text::kNamesName, written::kNamesName);
  EXPECT_EQ(text::kPrefix, written::kPrefix);
  EXPECT_EQ(text::kDefineWord, written::kDefineWord);
  EXPECT_EQ(text::kStopWord, written::kStopWord);
}

TEST(ProgramTextsTest, LinesOfTheUnattendedRunsAndOfTheCheck) {
  EXPECT_EQ(text::kKeyAwaited, written::kKeyAwaited);
  EXPECT_EQ(text::kCloseWindow, written::kCloseWindow);
  EXPECT_EQ(text::kNamesUpToDate, written::kNamesUpToDate);
  EXPECT_EQ(text::kNamesMissing, written::kNamesMissing);
  EXPECT_EQ(text::kNamesDiffersFrom, written::kNamesDiffersFrom);
  EXPECT_EQ(text::kNamesDiffersUntil, written::kNamesDiffersUntil);
}

// The warning ends with the advice of the host the program runs on: unix2dos
// on POSIX systems, a PowerShell line on Windows, an editor's setting in the
// web page.
TEST(ProgramTextsTest, WarningAboutLineEnds) {
  EXPECT_EQ(text::bare_line_feed_warning(host::line_end_advice::kUnix2dos), written::kBareLineFeedWarning);
  EXPECT_EQ(text::bare_line_feed_warning(host::line_end_advice::kPowerShell),
            written::kBareLineFeedWarningWindows);
  EXPECT_EQ(text::bare_line_feed_warning(host::line_end_advice::kEditorSetting), written::kBareLineFeedWarningWeb);
}

}  // namespace
}  // namespace korvidal::app
