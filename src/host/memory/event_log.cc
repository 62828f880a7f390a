/*
 * Keeps the events in a vector in the order they were noted, an event's number being its index,
 * and selects them by how their text begins.
 */
#include "host/memory/event_log.h"

#include <algorithm>

namespace korvidal::host::memory {

std::size_t EventLog::note(std::string event) {
  events_.push_back(std::move(event));
  return events_.size() - 1;
}

bool EventLog::extend(std::size_t event, std::string_view bytes) {
  // kNoEvent + 1 wraps to 0, the size of an empty log, so without the first test back() would run
  // on an empty vector.
  if (event == kNoEvent || event + 1 != events_.size()) return false;
  events_.back().append(bytes);
  return true;
}

std::vector<std::string> EventLog::from(std::string_view beginning) const {
  auto first = std::find_if(events_.begin(), events_.end(),
                            [&](const std::string& event) { return event.starts_with(beginning); });
  return std::vector<std::string>(first, events_.end());
}

std::vector<std::string> EventLog::only(std::string_view beginning) const {
  std::vector<std::string> out;
  for (const std::string& event : events_) {
    if (event.starts_with(beginning)) out.push_back(event);
  }
  return out;
}

}  // namespace korvidal::host::memory
