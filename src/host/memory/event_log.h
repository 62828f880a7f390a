// One ordered record of what the program asked of the in-memory host: the
// file requests, the screen and the keyboard, the standard handles,
// and the system services, all in the one order in which they were made.
//
// Each event is a line of text that names its service first, for instance
// "files: write NAMES.H 134 -> 134", "keyboard: wait" or "system: pause".
// Bytes written to an output one after another, with no other request in
// between, make a single event: a message line shown on a redirected
// standard output is one "stdout: " event with its CR LF. Questions that
// change nothing (is this handle the console, the screen's size, an
// environment entry) are not events.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace korvidal::host::memory {

class EventLog {
 public:
  // No event has this number.
  static constexpr std::size_t kNoEvent = std::numeric_limits<std::size_t>::max();

  // Records `event` and returns its number.
  std::size_t note(std::string event);

  // Adds `bytes` to event number `event` when it is still the latest one
  // and tells whether it did; the caller starts a new event otherwise.
  bool extend(std::size_t event, std::string_view bytes);

  const std::vector<std::string>& events() const { return events_; }

  // The events from the first one that begins with `beginning` to the
  // latest; none when no event begins so.
  std::vector<std::string> from(std::string_view beginning) const;

  // Only the events that begin with `beginning`, in their order.
  std::vector<std::string> only(std::string_view beginning) const;

 private:
  std::vector<std::string> events_;
};

// An output whose bytes join into one event while nothing else happens in
// between: standard output, or the terminal's own console output.
class JoinedOutput {
 public:
  JoinedOutput(EventLog& log, std::string label) : log_(log), label_(std::move(label)) {}

  void write(std::string_view bytes) {
    if (!log_.extend(event_, bytes)) event_ = log_.note(label_ + std::string(bytes));
  }

 private:
  EventLog& log_;
  std::string label_;
  std::size_t event_ = EventLog::kNoEvent;
};

}  // namespace korvidal::host::memory
