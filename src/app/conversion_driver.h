// The conversion driver: the program's own sequence from the title to the
// closing lines. It shows the prompt, reads one key, and unless the key is X
// copies every item of DEFS.CON that begins with "define" into NAMES.H with
// a "#" in front, below two header lines, up to an item that begins with
// "// EOF" or the end of the data. It handles no error and closes no file:
// every failure is a run-time error, and the program's termination path
// closes the files. How the run ended is its return value.
#pragma once

#include <string>
#include <string_view>

#include "app/statement_register.h"
#include "console/console.h"
#include "textfile/definitions_reader.h"
#include "textfile/names_writer.h"

namespace korvidal::app {

// The three ways the driver can end without an error. For tests only: the
// program goes on alike after each, so it drops the value.
enum class RunEnd {
  kQuitKey,     // X at the prompt: no file touched
  kConverted,   // the closing lines are shown; NAMES.H still to be written out
  kInputEnded,  // a redirected standard input had no byte for the key
};

class ConversionDriver {
 public:
  ConversionDriver(console::Console& console, textfile::DefinitionsReader& definitions,
                   textfile::NamesWriter& names, app::StatementRegister& statement);

  // Runs the whole sequence once and tells how it ended; a failure leaves
  // it as a run-time error instead.
  RunEnd run();

 private:
  void convert();

  console::Console& console_;
  textfile::DefinitionsReader& definitions_;
  textfile::NamesWriter& names_;
  app::StatementRegister& statement_;

  std::string key_text_;
  std::string_view prefix_;
  // The latest item; its bytes belong to the reader until the next read.
  std::string_view item_;
};

// Whether the first six bytes of `item` (all of it when shorter) equal the
// six-byte `word`: a prefix test with no word boundary, case counting.
bool first_six_equal(std::string_view item, std::string_view word);

}  // namespace korvidal::app
