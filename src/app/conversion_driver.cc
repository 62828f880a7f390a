#include "app/conversion_driver.h"

#include <cstring>
#include <optional>
#include <string>

#include "app/statement_locations.h"
#include "app/texts.h"
#include "host/ascii.h"

namespace korvidal::app {

// The size test comes first so that memcmp never reads past a short item: "defin" gives false at
// once. The size of `word` is not tested, so it must hold at least six bytes.
bool first_six_equal(std::string_view item, std::string_view word) {
  // A memcmp of a fixed six bytes is inlined; comparing the views would
  // call it.
  constexpr std::size_t kSix = 6;
  return item.size() >= kSix && std::memcmp(item.data(), word.data(), kSix) == 0;
}

ConversionDriver::ConversionDriver(console::Console& console, textfile::DefinitionsReader& definitions,
                                   textfile::NamesWriter& names, textfile::NamesComparison& comparison,
                                   app::StatementRegister& statement, RunMode mode)
    : console_(console),
      definitions_(definitions),
      names_(names),
      comparison_(comparison),
      statement_(statement),
      mode_(mode) {}

RunEnd ConversionDriver::run() {
  // Branches off before the title, so a check neither shows it nor waits for a key.
  if (mode_ == RunMode::kCheck) return check();
  console_.show_line(text::kTitle);
  if (mode_ == RunMode::kKeyPrompt) {
    console_.show_line(text::kPrompt);
    console_.announce_key_wait(text::kKeyAwaited);
    console_.wait_for_key_press();
    std::optional<std::string> key = console_.read_key();
    // This return and the quit return below both come before open_and_convert(), so neither file
    // has been opened by then.
    if (!key) return RunEnd::kInputEnded;
    // Folding the key to upper case lets a single comparison cover both x and X.
    key_text_ = host::ascii::upper_case(*key);
    if (key_text_ == text::kQuitKey) return RunEnd::kQuitKey;
  }

  console_.show_line("");
  open_and_convert(names_);
  console_.show_line(text::kClosing1);
  console_.show_line(text::kClosing2);
  statement_.record(location::kNormalEnd);
  return RunEnd::kConverted;
}

// The conversion with its lines compared, and no message but the answer.
RunEnd ConversionDriver::check() {
  open_and_convert(comparison_);
  statement_.record(location::kNormalEnd);
  textfile::NamesState state = comparison_.finish();
  if (state == textfile::NamesState::kEqual) {
    console_.show_line(text::kNamesUpToDate);
    return RunEnd::kNamesUpToDate;
  }
  if (state == textfile::NamesState::kMissing) {
    console_.show_line(text::kNamesMissing);
  } else {
    std::string line(text::kNamesDiffersFrom);
    line += std::to_string(comparison_.first_differing_line());
    line += text::kNamesDiffersUntil;
    console_.show_line(line);
  }
  return RunEnd::kNamesOutOfDate;
}

// `Names` needs only open() and write_line() with one or two parts. DEFS.CON is opened first, so a
// failure there leaves NAMES.H unopened.
template <typename Names>
void ConversionDriver::open_and_convert(Names& names) {
  bool shown = mode_ != RunMode::kCheck;
  if (shown) console_.show_line(text::kOpeningDefinitions);
  statement_.record(location::kOpenDefinitions);
  definitions_.open(text::kDefinitionsName);
  if (shown) console_.show_line(text::kOpeningNames);
  statement_.record(location::kOpenNames);
  names.open(text::kNamesName);
  if (shown) console_.show_line(text::kConverting);
  prefix_ = text::kPrefix;
  names.write_line(text::kHeader1);
  names.write_line(text::kHeader2);

  convert(names);
}

template <typename Names>
void ConversionDriver::convert(Names& names) {
  // The end test comes after the read, so one read is attempted even when DEFS.CON is empty, and
  // its failure leaves the loop as a run-time error.
  for (;;) {
    statement_.record(location::kReadItem);
    item_ = definitions_.read_item();

    // The output line is the prefix and the item, passed to the writer side
    // by side: it is never put together apart. Neither it nor the two
    // first-six tests can fail, so none of them records its location.
    if (first_six_equal(item_, text::kDefineWord)) {
      statement_.record(location::kWriteDefine);
      names.write_line(prefix_, item_);
    }
    // Returns without the end-of-data test, so whatever follows the stop item is not looked at.
    if (first_six_equal(item_, text::kStopWord)) return;

    statement_.record(location::kEndOfDataTest);
    if (definitions_.end_of_data_test()) return;
  }
}

}  // namespace korvidal::app
