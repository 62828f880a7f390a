#include "app/conversion_driver.h"

#include <cstring>
#include <new>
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
  // memcmp of a fixed six bytes is inlined; comparing string_views calls it (2 % of the run on 64 MiB).
  constexpr std::size_t kSix = 6;
  return item.size() >= kSix && std::memcmp(item.data(), word.data(), kSix) == 0;
}

ConversionDriver::ConversionDriver(console::Console& console, textfile::FileChannels& channels,
                                   app::StatementRegister& statement)
    : console_(console), channels_(channels), statement_(statement) {}

void ConversionDriver::run() {
  console_.show_line(kTitle);
  console_.show_line(kPrompt);
  console_.wait_for_key_press();
  key_text_ = console::upper_case(console_.read_key());
  if (key_text_ == kQuitKey) errors::take_normal_end();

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
  errors::take_normal_end();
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
