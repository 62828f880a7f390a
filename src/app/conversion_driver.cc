#include "app/conversion_driver.h"

#include <cstring>
#include <new>
#include <optional>

#include "app/statement_locations.h"
#include "app/texts.h"
#include "errors/run_time_error.h"
#include "host/ascii.h"
#include "textfile/definitions_reader.h"
#include "textfile/names_writer.h"

namespace korvidal::app {
namespace {

constexpr int kDefinitionsChannel = 1;
constexpr int kNamesChannel = 2;

}  // namespace

bool first_six_equal(const std::string& item, const std::string& word) {
  // memcmp of a fixed six bytes is inlined; comparing string_views calls it (2 % of the run on 64 MiB).
  constexpr std::size_t kSix = 6;
  return item.size() >= kSix && std::memcmp(item.data(), word.data(), kSix) == 0;
}

ConversionDriver::ConversionDriver(console::Console& console, textfile::FileChannels& channels,
                                   app::StatementRegister& statement)
    : console_(console), channels_(channels), statement_(statement) {}

RunEnd ConversionDriver::run() {
  console_.show_line(text::kTitle);
  console_.show_line(text::kPrompt);
  console_.wait_for_key_press();
  std::optional<std::string> key = console_.read_key();
  if (!key) return RunEnd::kInputEnded;
  key_text_ = host::ascii::upper_case(*key);
  if (key_text_ == text::kQuitKey) return RunEnd::kQuitKey;

  console_.show_line("");
  console_.show_line(text::kOpeningDefinitions);
  statement_.record(location::kOpenDefinitions);
  textfile::open_for_input(channels_, text::kDefinitionsName, kDefinitionsChannel);
  console_.show_line(text::kOpeningNames);
  statement_.record(location::kOpenNames);
  textfile::open_for_output(channels_, text::kNamesName, kNamesChannel);
  console_.show_line(text::kConverting);
  prefix_ = text::kPrefix;
  textfile::write_line(channels_, kNamesChannel, text::kHeader1);
  textfile::write_line(channels_, kNamesChannel, text::kHeader2);

  convert();

  console_.show_line(text::kClosing1);
  console_.show_line(text::kClosing2);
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
    if (first_six_equal(item_, text::kDefineWord)) {
      statement_.record(location::kWriteDefine);
      textfile::write_line(channels_, kNamesChannel, output_line_);
    }

    statement_.record(location::kStopTest);
    if (first_six_equal(item_, text::kStopWord)) return;

    statement_.record(location::kEndOfDataTest);
    if (textfile::end_of_data_test(channels_, kDefinitionsChannel)) return;
  }
}

}  // namespace korvidal::app
