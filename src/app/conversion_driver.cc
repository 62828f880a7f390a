#include "app/conversion_driver.h"

#include <cstring>
#include <optional>

#include "app/statement_locations.h"
#include "app/texts.h"
#include "host/ascii.h"

namespace korvidal::app {

bool first_six_equal(std::string_view item, std::string_view word) {
  // A memcmp of a fixed six bytes is inlined; comparing the views would
  // call it.
  constexpr std::size_t kSix = 6;
  return item.size() >= kSix && std::memcmp(item.data(), word.data(), kSix) == 0;
}

ConversionDriver::ConversionDriver(console::Console& console, textfile::DefinitionsReader& definitions,
                                   textfile::NamesWriter& names, app::StatementRegister& statement)
    : console_(console), definitions_(definitions), names_(names), statement_(statement) {}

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
  definitions_.open(text::kDefinitionsName);
  console_.show_line(text::kOpeningNames);
  statement_.record(location::kOpenNames);
  names_.open(text::kNamesName);
  console_.show_line(text::kConverting);
  prefix_ = text::kPrefix;
  names_.write_line(text::kHeader1);
  names_.write_line(text::kHeader2);

  convert();

  console_.show_line(text::kClosing1);
  console_.show_line(text::kClosing2);
  statement_.record(location::kNormalEnd);
  return RunEnd::kConverted;
}

void ConversionDriver::convert() {
  for (;;) {
    statement_.record(location::kReadItem);
    item_ = definitions_.read_item();

    // The output line is the prefix and the item, passed to the writer side
    // by side: it is never put together apart. Neither it nor the two
    // first-six tests can fail, so none of them records its location.
    if (first_six_equal(item_, text::kDefineWord)) {
      statement_.record(location::kWriteDefine);
      names_.write_line(prefix_, item_);
    }
    if (first_six_equal(item_, text::kStopWord)) return;

    statement_.record(location::kEndOfDataTest);
    if (definitions_.end_of_data_test()) return;
  }
}

}  // namespace korvidal::app
