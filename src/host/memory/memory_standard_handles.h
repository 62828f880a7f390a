// Standard input, output and error for tests: input from a string, output
// into one, with each write request kept apart too, and the lines written
// to standard error. Every byte read and written is also an event of the
// host's log.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/memory/event_log.h"
#include "host/standard_handles.h"

namespace korvidal::host::memory {

class MemoryStandardHandles final : public StandardHandles {
 public:
  // Alone, with a log of its own, or writing to the host's shared log.
  MemoryStandardHandles() : MemoryStandardHandles(std::make_unique<EventLog>()) {}
  explicit MemoryStandardHandles(EventLog& log) : log_(log), output_events_(log, "stdout: ") {}

  std::string input;                       // what standard input still holds
  std::string output;                      // everything written to standard output
  std::vector<std::string> output_writes;  // the bytes of each write request, in order
  std::vector<std::string> error_lines;    // each line written to standard error, without its line end
  bool output_console = false;             // whether standard output is the console
  bool input_console = false;

  bool output_is_console() override { return output_console; }
  bool input_is_console() override { return input_console; }
  std::optional<std::uint8_t> read_input_byte() override;
  void write_output(std::string_view bytes) override;
  void write_error_line(std::string_view text) override;

 private:
  explicit MemoryStandardHandles(std::unique_ptr<EventLog> own)
      : own_log_(std::move(own)), log_(*own_log_), output_events_(*own_log_, "stdout: ") {}

  std::unique_ptr<EventLog> own_log_;
  EventLog& log_;
  JoinedOutput output_events_;
};

}  // namespace korvidal::host::memory
