#include "app/conversion_driver.h"

#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "app/statement_locations.h"
#include "errors/run_time_error.h"
#include "textfile/definitions_reader.h"
#include "textfile/names_writer.h"

namespace korvidal::app {
namespace {

constexpr int kDefinitionsChannel = 1;
constexpr int kNamesChannel = 2;

const std::string kTitle = "KORVIDAL - DEFS.CON to NAMES.H converter";
const std::string kPrompt = "Press X to quit, any other key to start conversion.";
const std::string kQuitKey = "X";
const std::string kOpeningDefinitions = "Opening DEFS.CON...";
const std::string kDefinitionsName = "DEFS.CON";
const std::string kOpeningNames = "Opening NAMES.H...";
const std::string kNamesName = "NAMES.H";
const std::string kConverting = "Converting...";
const std::string kPrefix = "#";
const std::string kHeader1 = "// This names.h file created using KORVIDAL";
const std::string kHeader2 =
    "// Be careful when changing this file - it is parsed by Editart and Build.";
const std::string kDefineWord = "define";
const std::string kStopWord = "// EOF";
const std::string kClosing1 = "Done! I originally wrote this program for making a names.h file";
const std::string kClosing2 = "for LameDuke and my Vellumark TC";

}  // namespace

bool first_six_equal(const std::string& item, const std::string& word) {
  // Six bytes compared at once, without a library call or a loop that stops
  // at a varying byte: the test runs twice for every item.
  constexpr std::size_t kSix = 6;
  if (item.size() >= kSix && word.size() == kSix) return std::memcmp(item.data(), word.data(), kSix) == 0;
  return std::string_view(item).substr(0, kSix) == word;
}

ConversionDriver::ConversionDriver(console::Console& console, textfile::FileChannels& channels,
                                   app::StatementRegister& statement)
    : console_(console), channels_(channels), statement_(statement) {}

RunEnd ConversionDriver::run() {
  console_.show_line(kTitle);
  console_.show_line(kPrompt);
  console_.wait_for_key_press();
  std::optional<std::string> key = console_.read_key();
  if (!key) return RunEnd::kInputEnded;
  key_text_ = console::upper_case(*key);
  if (key_text_ == kQuitKey) return RunEnd::kQuitKey;

  console_.show_line("");
  console_.show_line(kOpeningDefinitions);
  statement_.record(location::kOpenDefinitions);
  textfile::open_for_input(channels_, kDefinitionsName, kDefinitionsChannel);
  console_.show_line(kOpeningNames);
  statement_.record(location::kOpenNames);
  textfile::open_for_output(channels_, kNamesName, kNamesChannel);
  console_.show_line(kConverting);
  prefix_ = kPrefix;
  textfile::write_line(channels_, kNamesChannel, kHeader1);
  textfile::write_line(channels_, kNamesChannel, kHeader2);

  convert();

  console_.show_line(kClosing1);
  console_.show_line(kClosing2);
  statement_.record(location::kNormalEnd);
  return RunEnd::kConverted;
}

void ConversionDriver::convert() {
  for (;;) {
    statement_.record(location::kReadItem);
    textfile::read_item(channels_, kDefinitionsChannel, item_);

    statement_.record(location::kBuildOutputLine);
    try {
      output_line_.assign(prefix_);
      output_line_.append(item_);
    } catch (const std::bad_alloc&) {
      errors::raise_run_time_error(errors::error::kOutOfStringSpace);
    }

    statement_.record(location::kDefineTest);
    if (first_six_equal(item_, kDefineWord)) {
      statement_.record(location::kWriteDefine);
      textfile::write_line(channels_, kNamesChannel, output_line_);
    }

    statement_.record(location::kStopTest);
    if (first_six_equal(item_, kStopWord)) return;

    statement_.record(location::kEndOfDataTest);
    if (textfile::end_of_data_test(channels_, kDefinitionsChannel)) return;
  }
}

}  // namespace korvidal::app
