#include "app/program.h"

#include <optional>
#include <string>

#include "app/conversion_driver.h"
#include "app/statement_register.h"
#include "app/texts.h"
#include "console/console.h"
#include "errors/allocation_failure.h"
#include "errors/error_report.h"
#include "errors/run_time_error.h"
#include "textfile/definitions_reader.h"
#include "textfile/names_comparison.h"
#include "textfile/names_writer.h"

namespace korvidal::app {

using errors::ErrorCode;
namespace error = errors::error;
using errors::RunTimeError;
namespace {

// The program once on its host: start-up, the driver, and the one
// termination path that every end goes through.
class Program {
 public:
  Program(host::Host& host, RunMode mode)
      : host_(host),
        mode_(mode),
        console_(host.standard, host.screen, host.keyboard, host.terminal, host.system),
        definitions_(host.files),
        names_(host.files, definitions_),
        comparison_(host.files, definitions_) {}

  int run() {
    host_.system.take_over_settings();
    load_base_ = host_.system.load_base();

    try {
      // A failed allocation is "Out of memory"; where an item's bytes are
      // gathered, the reader raises "Out of string space" for it itself.
      // Before the driver's first statement the report names no statement
      // (location 0).
      errors::on_allocation_failure(error::kOutOfMemory, [&] {
        echo_no87_entry();
        if (mode_ == RunMode::kKeyPrompt) {
          console_.start();
        } else {
          console_.start_unattended();
        }
        // Every end without an error (the quit key, the end after the
        // closing lines, the end of a redirected standard input, a check)
        // goes on alike; a check that found NAMES.H out of date is told by
        // the exit code only.
        RunEnd end = app::ConversionDriver(console_, definitions_, names_, comparison_, statement_, mode_).run();
        names_out_of_date_ = end == RunEnd::kNamesOutOfDate;
        converted_ = end == RunEnd::kConverted;
      });
      last_error_ = 0;
    } catch (const RunTimeError& raised) {
      report(raised.code());
    }
    return terminate();
  }

 private:
  // The NO87 entry: whatever follows "NO87=" and its leading blanks is the
  // program's first output line.
  void echo_no87_entry() {
    std::optional<std::string> value = host_.system.environment_value("NO87");
    if (!value) return;
    std::size_t start = value->find_first_not_of(' ');
    if (start == std::string::npos) return;
    console_.show_before_start(value->substr(start) + "\r\n");
  }

  void report(ErrorCode code) {
    if (first_error_ == 0) first_error_ = code;
    last_error_ = code;
    console_.show_report(errors::report_bytes(code, load_base_, statement_.current()));
  }

  // close_all(), the exit prompt after an error, the terminal put back, the
  // warning about DEFS.CON's line ends, the console window held open where
  // it would close unread, then the settings taken over at start-up put
  // back: until then a standard error that nobody reads (a closed pipe, a
  // file-size limit) cannot end the program.
  int terminate() {
    close_files();
    if (last_error_ != 0) console_.exit_prompt();
    console_.put_back();
    bool warned = warn_of_bare_line_feeds();
    hold_own_window(warned);
    host_.system.put_back_settings();
    if (first_error_ == 0 && names_out_of_date_) return kExitNamesOutOfDate;
    return errors::exit_code_after(first_error_);
  }

  // One line on standard error when DEFS.CON held a line feed without its
  // carriage return: the items ran on over such line ends, in silence; it
  // ends with the host's advice on giving the file CR LF line ends. It
  // comes after the terminal is put back, so the screen keeps it; the
  // files, standard output and the exit code stay as they are. Tells
  // whether it was written.
  bool warn_of_bare_line_feeds() {
    if (!definitions_.bare_line_feed_seen()) return false;
    console_.show_warning(text::bare_line_feed_warning(host_.system.line_end_advice()));
    return true;
  }

  // A console window of the program's own closes the moment the program
  // ends. It stays after a conversion that ended without an error, so that
  // the closing lines can be read, and after any end that leaves a closing
  // notice to read (`closing_notice_shown`), even after the exit prompt's
  // key. Not after the quit key or the end of the input: nothing was done.
  // After an error the exit prompt has already waited.
  void hold_own_window(bool closing_notice_shown) {
    if (!closing_notice_shown && !(converted_ && last_error_ == 0)) return;
    console_.hold_own_window(text::kCloseWindow);
  }

  // close_all() until it succeeds: a failure in it is reported and the
  // closing starts again, and since the file that failed is closed or has
  // nothing left to write, the next pass ends. A failed allocation gives no
  // such promise, so after the second one the closing stops; the files
  // still open give their handles back when they are torn down.
  void close_files() {
    bool out_of_memory_before = false;
    for (;;) {
      try {
        errors::on_allocation_failure(error::kOutOfMemory, [&] { close_all(); });
        return;
      } catch (const RunTimeError& raised) {
        report(raised.code());
        // No file request raises 7 by itself: this one is a failed
        // allocation.
        if (raised.code() == error::kOutOfMemory) {
          if (out_of_memory_before) return;
          out_of_memory_before = true;
        }
      }
    }
  }

  // Closes every open file, the first opened first: DEFS.CON, then NAMES.H
  // as written or as compared (a run opens one of the two). A file whose
  // close failed is closed, or has nothing left to write, so the next pass
  // goes on past it.
  void close_all() {
    definitions_.close();
    names_.close();
    comparison_.close();
  }

  host::Host& host_;
  RunMode mode_;
  console::Console console_;
  textfile::DefinitionsReader definitions_;
  textfile::NamesWriter names_;
  textfile::NamesComparison comparison_;
  StatementRegister statement_;
  ErrorCode last_error_ = 0;   // the latest report's error: the exit prompt follows it
  ErrorCode first_error_ = 0;  // the first report's error: the exit code tells it
  bool names_out_of_date_ = false;
  bool converted_ = false;  // the driver ended after its closing lines
  std::uint16_t load_base_ = 0;
};

}  // namespace

int run_program(host::Host& host, RunMode mode) { return Program(host, mode).run(); }

}  // namespace korvidal::app
