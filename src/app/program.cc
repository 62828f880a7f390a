#include "app/program.h"

#include <string>

#include "app/conversion_driver.h"
#include "console/console.h"
#include "errors/error_report.h"
#include "errors/message_table.h"
#include "errors/run_time_error.h"
#include "app/statement_register.h"
#include "textfile/file_channels.h"
#include "textfile/names_writer.h"

namespace korvidal::app {

using errors::ErrorCode;
namespace error = errors::error;
namespace piece = errors::piece;
using errors::RunTimeError;
using errors::NormalEnd;
namespace {

class ProgramFrame {
 public:
  explicit ProgramFrame(host::Host& host)
      : host_(host), console_(host.standard, host.terminal), channels_(host.files) {}

  int run() {
    host_.system.take_over_settings();
    echo_no87_entry();
    console_.start();
    console_started_ = true;
    load_base_ = host_.system.load_base();

    try {
      app::ConversionDriver(console_, channels_, statement_).run();
    } catch (const NormalEnd&) {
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
    write_direct(value->substr(start) + "\r\n");
  }

  // Reports and the exit prompt go out as the system's own console output:
  // the terminal's when the screen is where the lines go, otherwise
  // straight to standard output, a byte at a time.
  void write_direct(std::string_view bytes) {
    if (console_started_ && !console_.output_redirected()) {
      host_.terminal.write_direct(bytes);
      return;
    }
    for (char c : bytes) host_.standard.write_output_byte(static_cast<std::uint8_t>(c));
  }

  void report(ErrorCode code) {
    last_error_ = code;
    write_direct(errors::report_bytes(code, load_base_, statement_.current()));
  }

  // Close all until it succeeds (a failure in it is reported and the path
  // starts again; the channel that failed has nothing left to write), the
  // exit prompt after an error, then everything start-up changed put back.
  int terminate() {
    if (!errors::is_startup_failure(last_error_)) {
      for (;;) {
        try {
          textfile::close_all(channels_);
          break;
        } catch (const RunTimeError& raised) {
          report(raised.code());
        }
      }
      exit_prompt();
    }
    console_.put_back();
    host_.system.put_back_settings();
    return 0;
  }

  void exit_prompt() {
    if (last_error_ == 0) return;
    if (console_.input_redirected() || console_.output_redirected()) return;
    write_direct("\r\n");
    write_direct(errors::message_text(piece::kHitAnyKey));
    host_.system.pause_briefly();
    host_.terminal.discard_typed_ahead();
    host_.terminal.wait_and_discard_one_key();
    write_direct("\r\n");
  }

  host::Host& host_;
  console::Console console_;
  textfile::FileChannels channels_;
  StatementRegister statement_;
  ErrorCode last_error_ = 0;
  bool console_started_ = false;
  std::uint16_t load_base_ = 0;
};

}  // namespace

int run_program(host::Host& host) { return ProgramFrame(host).run(); }

}  // namespace korvidal::app
