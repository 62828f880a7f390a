// The conversion driver: the program's own sequence from the title to the
// closing lines. It shows the prompt, reads one key, and unless the key is X
// copies every item of DEFS.CON that begins with "define" into NAMES.H with
// a "#" in front, below two header lines, up to an item that begins with
// "// EOF" or the end of the data. It handles no error and closes no file:
// every failure is a run-time error, and the program's termination path
// closes the files. How the run ended is its return value.
//
// A batch run shows no prompt and reads no key: it shows the title and goes
// on as after a key that converts. A check shows nothing while it runs: the
// same lines go to a comparison with NAMES.H instead of into it, and one
// line at the end says how they compared.
#pragma once

#include <string>
#include <string_view>

#include "app/run_mode.h"
#include "app/statement_register.h"
#include "console/console.h"
#include "textfile/definitions_reader.h"
#include "textfile/names_comparison.h"
#include "textfile/names_writer.h"

namespace korvidal::app {

// The ways the driver can end without an error. The program goes on alike
// after each; only a check that found NAMES.H out of date ends with an exit
// code of its own.
enum class RunEnd {
  kQuitKey,         // X at the prompt: no file touched
  kConverted,       // the closing lines are shown; NAMES.H still to be written out
  kInputEnded,      // a redirected standard input had no byte for the key
  kNamesUpToDate,   // a check: NAMES.H holds what the conversion would write
  kNamesOutOfDate,  // a check: NAMES.H differs or is missing
};

class ConversionDriver {
 public:
  // A run in `mode`; `comparison` takes the lines of a check.
  ConversionDriver(console::Console& console, textfile::DefinitionsReader& definitions,
                   textfile::NamesWriter& names, textfile::NamesComparison& comparison,
                   app::StatementRegister& statement, RunMode mode);

  // Runs the whole sequence once and tells how it ended; a failure leaves
  // it as a run-time error instead.
  RunEnd run();

 private:
  RunEnd check();
  // The lines go to `names`: the writer of NAMES.H, or the comparison.
  template <typename Names>
  void open_and_convert(Names& names);
  template <typename Names>
  void convert(Names& names);

  console::Console& console_;
  textfile::DefinitionsReader& definitions_;
  textfile::NamesWriter& names_;
  textfile::NamesComparison& comparison_;
  app::StatementRegister& statement_;
  RunMode mode_;

  std::string key_text_;
  std::string_view prefix_;
  // The latest item; its bytes belong to the reader until the next read.
  std::string_view item_;
};

// Whether the first six bytes of `item` (all of it when shorter) equal the
// six-byte `word`: a prefix test with no word boundary, case counting.
bool first_six_equal(std::string_view item, std::string_view word);

}  // namespace korvidal::app
